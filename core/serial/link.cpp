/*
 * Opens the port named in the form, sets its speed and keeps the status panel, the buttons and
 * tmLocalizaCOM in step with it.
 */
#include "core/serial/link.h"

#include "core/serial/switcher_speeds.h"

namespace lumtor {

void SetStandardBaud(ComPort& port, BaudRate rate) { port.setBaudRate(rate); }

void SetCustomBaud(ComPort& port, int bitsPerSecond) {
  // The value goes first: under a standard rate it leaves the line speed as it is, and the switch
  // to brCustom then goes straight to the new speed, not through the old custom one.
  port.setCustomBaudRate(bitsPerSecond);
  port.setBaudRate(BaudRate::brCustom);
}

void ShowConnectedStatus(Context& ctx) {
  const char* suffix = kSwitcherSpeeds[speedIndexOf(ctx.port.baudRate())].statusText;
  ctx.form.StatusBar1.setPanel(1, "Conectado [" + ctx.form.edPorta.text() + suffix);
}

void normalisePortName(Edit& field) {
  field.setText(upperAscii(field.text()));
  if (field.text().find("COM") == Bytes::npos) field.setText("COM" + field.text());
}

void OpenPortFromPortField(Context& ctx) {
  MainForm& f = ctx.form;
  if (ctx.port.Connected() || f.edPorta.text().empty()) return;
  ctx.port.Port = f.edPorta.text();
  // br9600 is the rate a ComPort starts with and counts as no choice made. It is replaced before
  // opening, so the line starts at 115200.
  if (ctx.port.baudRate() == BaudRate::br9600) SetStandardBaud(ctx.port, BaudRate::br115200);
  ctx.port.OpenPort();
  // Not reached when OpenPort throws, so the buttons then keep their state.
  ShowConnectedStatus(ctx);
  f.btnIniciar.setEnabled(false);
  f.btnParar.setEnabled(true);
}

void ComPort1AfterOpen(Context& ctx) {
  ctx.form.StatusBar1.setPanel(1, "Conectado...");
  ctx.form.tmLocalizaCOM.setEnabled(false);
}

void ComPort1BeforeClose(Context& ctx) {
  ctx.form.StatusBar1.setPanel(1, "Deconectado");
  ctx.form.tmLocalizaCOM.setEnabled(true);
}

}  // namespace lumtor
