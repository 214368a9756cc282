/*
 * Builds named byte scripts for the line fuzzer from ScriptWriter chains, where the order of the
 * calls is the order of play. Some scripts start without the simulator and supply the line's bytes
 * themselves; others set kSimulator so that the switcher model answers. The last seed goes a
 * longer way: recordedSession runs the program on a test rig and returns the record it left, and
 * scriptOfRecord turns the received bytes and their times back into a script.
 */
#include "fuzz/line/seed_scripts.h"

#include <stdexcept>

#include "core/record/record_format.h"
#include "fuzz/line/line_script.h"
#include "testing/fake_session_files.h"
#include "testing/simulated_switcher.h"
#include "testing/test_rig.h"

namespace lumtor::fuzzing {
namespace {

using namespace std::string_literals;

const Bytes kBanner = "Comutadora Morvane CM-485 v3.0\r\n";
const Bytes kEsc = "\x1B";
constexpr std::uint8_t kBringUp = kAutoWrite | kAutoTest | kSimulator;

// Test mode running on the port, without a switcher: the script's bytes are all the line has.
ScriptWriter testModeByHand() {
  ScriptWriter w(0);
  w.page(2).click(Click::TestStart).pause(50);
  return w;
}

// Test mode's events, each followed by a tick.
Bytes eventStreams() {
  // The s suffix keeps a NUL that a plain literal would be cut at. Some literals are split after
  // \x01 because a hex escape takes every hex digit that follows, so joining it to 05A would make
  // one escape of them all.
  const Bytes streams[] = {kEsc + "03\x01", kEsc + "10\xff", "03A"s + kEsc + "03\x00"s, "05A", "05\x0d", "07\x08",
                           "07\x7f", "07" + kEsc, "01\x00"s, "02\xe7", "05A" + kEsc + "06\x01", "01a02b01c",
                           kEsc + "03", "1234", "5x0", "xyz!1", kEsc + " 5\x01" + "05A", kEsc + "-5\x01",
                           kEsc + "$A\x01", kEsc + kEsc + "03\x01", kEsc + "42\x01", "42A", kEsc + "99\x00"s};
  ScriptWriter w = testModeByHand();
  w.tick(Tick::LogMirror);
  for (const Bytes& stream : streams) w.arrive(stream).pause(50);
  return w.script();
}

Bytes noise() {
  ScriptWriter w = testModeByHand();
  for (std::size_t n : {1, 2, 3, 4, 5, 7, 64, 200}) {
    w.arrive(Bytes(n, '\x1b')).pause(50).arrive(Bytes(n, '7')).pause(50).arrive(Bytes(n, '\0')).pause(50);
    w.arrive(Bytes(n, '\xff')).pause(50);
  }
  return w.script();
}

// A switcher that answers at 57600 bit/s within a second: found at the check of 3150 ms.
Bytes searchAt57600() {
  ScriptWriter w(0);
  // The banner comes 2200 ms after the click and the next pause ends at 3200 ms, 50 ms past the
  // check at 3150, so the query is clicked only after that check has run.
  w.click(Click::Iniciar).pause(2200).arrive(kBanner).pause(1000).click(Click::QueryBaud).arrive("0").pause(100);
  w.click(Click::Gravar).pause(200).page(0).click(Click::Cancelar).click(Click::Parar);
  return w.script();
}

Bytes bringUp() {
  ScriptWriter w(kBringUp);
  w.click(Click::Iniciar).pause(15000).change(Change::Keys, 'O').change(Change::Keys, 'l').pause(200);
  w.typeText(Field::Message, "Teste").click(Click::SendMessage).click(Click::ClearTerminal).pause(500);
  // Keys can be typed only while the communication page shows, so page 3 is chosen before them and
  // page 2 before the test mode buttons.
  w.page(3).typeKey('v').typeKey('t').typeKey('0').typeKey('1').pause(200).typeKey('\x1b').page(2);
  w.click(Click::TestStart).pause(1000).click(Click::TestStop);
  return w.script();
}

Bytes esc20() {
  ScriptWriter w(kBringUp);
  w.click(Click::Iniciar).pause(15000).change(Change::Esc20).pause(2000);
  return w.script();
}

Bytes echoingAdapter() {
  ScriptWriter w(kBringUp);
  w.change(Change::Echo).click(Click::Iniciar).pause(20000);
  return w.script();
}

Bytes pulledAdapter() {
  ScriptWriter w(kBringUp);
  w.click(Click::Iniciar).pause(15000).pull().pause(3000).replug().pause(3000);
  w.page(3).pull().pause(2000).replug().pause(2000).hangUp().pause(1000);
  return w.script();
}

Bytes byHand() {
  ScriptWriter w(kSimulator);
  w.click(Click::Iniciar).pause(2000).choose(Field::Baud, 3).choose(Field::Rs485, 0).choose(Field::Esc, 1);
  w.click(Click::Gravar).pause(6000).click(Click::QueryBaud).pause(100).click(Click::Query485).pause(100);
  w.click(Click::QueryEsc).pause(100).page(2).typeText(Field::Tm, "0").click(Click::ClearTerminal);
  w.toggleAutoWrite().toggleAutoTest().page(1).click(Click::Reset).page(0).click(Click::Iniciar).pause(20000);
  return w.script();
}

}  // namespace

std::vector<SeedScript> seedScripts() {
  // write_seeds uses each name as a file name in one folder, so of two seeds with the same name
  // only the later would remain.
  return {{"event_streams", eventStreams()},   {"noise", noise()},
          {"search_at_57600", searchAt57600()}, {"bring_up", bringUp()},
          {"esc20", esc20()},                    {"echoing_adapter", echoingAdapter()},
          {"pulled_adapter", pulledAdapter()},   {"by_hand", byHand()},
          {"recorded_session", scriptOfRecord(recordedSession())}};
}

Bytes recordedSession() {
  doubles::TestRig rig;
  doubles::FakeSessionFiles files{rig.loop};
  doubles::SimulatedSwitcher switcher{rig.serial, rig.loop};
  switcher.model.setAllOnline(true);
  switcher.model.scriptKeys(1, "Ola\r\x08");
  rig.platform.sessionFiles = &files;
  rig.restartWithSettings("AutoGravar=1\r\nAutoModoTeste=1\r\n");
  MainForm& f = rig.app->form();
  f.edPorta.setText("COM3");
  f.btnIniciar.userClick();
  rig.loop.advance(15000);
  f.btnMsg.userClick();
  rig.loop.advance(1000);
  f.pcPaginas.userSelect(MainForm::kPageComunicacao);
  f.mmComunicacao.userKeyPress('v');
  rig.loop.advance(500);
  f.btnParar.userClick();
  rig.loop.advance(1000);
  // Ends the program while files and switcher still exist. Left to rig's destructor it would end
  // after them, since locals are destroyed in reverse order.
  rig.app.reset();
  if (files.files.empty()) throw std::runtime_error("the session left no record");
  return files.files.begin()->second.content;
}

Bytes scriptOfRecord(const Bytes& record) {
  const record::Reading reading = record::readRecord(record);
  ScriptWriter w(0);
  w.click(Click::Iniciar);
  std::int64_t at = -1;
  for (const record::Event& event : reading.events) {
    // Only the first Open sets the starting time. With Open at 100 ms and bytes at 2300 and 2350,
    // the script pauses 2200 and then 50. If no Open precedes the first bytes, they arrive without
    // a pause.
    if (event.kind == record::EventKind::Open && at < 0) at = event.timeMs;
    if (event.kind != record::EventKind::Received) continue;
    if (at >= 0) w.pause(event.timeMs - at);
    at = event.timeMs;
    w.arrive(event.bytes);
  }
  return w.script();
}

}  // namespace lumtor::fuzzing
