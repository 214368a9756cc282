#pragma once
// The serial link's routines and the port's open/close handlers.
#include "core/app/context.h"

namespace lumtor {

void SetStandardBaud(ComPort& port, BaudRate rate);
void SetCustomBaud(ComPort& port, int bitsPerSecond);
// Panel 1: "Conectado [" + edPorta + speed suffix.
void ShowConnectedStatus(Context& ctx);
// Upper-cases the port field and makes a COM name of it: a bare number (or any other name) gets
// "COM" in front; "USBCOM2" already is one.
void normalisePortName(Edit& field);
// Test mode's start and the communication page open the port named in edPorta the same way:
// only when it is closed and named, at 115200 bit/s unless a speed was chosen, and show it.
void OpenPortFromPortField(Context& ctx);
void ComPort1AfterOpen(Context& ctx);
void ComPort1BeforeClose(Context& ctx);

}  // namespace lumtor
