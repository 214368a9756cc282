// The line fuzzer's first inputs, played through the whole program with every rule of the
// fuzzer checked: the situations the other tests script, and a real session's traffic.
#include <gtest/gtest.h>

#include <string>

#include "core/record/record_format.h"
#include "fuzz/line/line_session.h"
#include "fuzz/line/seed_scripts.h"

namespace lumtor::fuzzing {
namespace {

TEST(LineFuzzerSeeds, EachKeepsEveryRule) {
  for (const SeedScript& seed : seedScripts()) EXPECT_EQ(playScript(seed.script), "") << seed.name;
}

// Inputs on which the fuzzer found a fault, cut down to what shows it; each plays clean now.
struct FoundFault {
  const char* name;
  Bytes script;
};

const FoundFault kFoundFaults[] = {
    // The adapter pulled on the communication page and plugged in again at once: after "Parar"
    // and the window's close the port list's next refresh opened the port again.
    {"AdapterBackAfterPararReopenedTheCommunicationPort",
     ScriptWriter(kAutoWrite | kAutoTest | kSimulator).click(Click::Iniciar).pause(3000).page(3).pull().replug().script()},
    // "Parar" while the banner waited for the search's check; the communication page, on a name
    // that opens nothing, stood the search by, and its tick due showed the closed port connected.
    {"SearchTickDueAtPararTookTheBannerOnAClosedPort",
     ScriptWriter(kAutoWrite | kAutoTest | kSimulator)
         .click(Click::Iniciar).pause(516).click(Click::Parar).typeText(Field::Port, "\x03\x01").page(3).pause(1000)
         .script()},
    // Reset clicked over and over on a quiet grid: every click recorded the grid's headings and
    // addresses again, and the record outgrew its bound within seconds.
    {"ResetsOfAQuietGridFilledTheRecord", [] {
       ScriptWriter w(kSimulator);
       w.click(Click::Iniciar).pause(2000);
       for (int i = 0; i < 100; ++i) w.click(Click::Reset);
       return w.pause(300).script();
     }()},
    // "Parar" the moment test mode's page was left, and the page shown again before the tick due:
    // test mode went on ticking on the closed port while its buttons said it had stopped.
    {"TestModeTickedOnAfterPararWithItsPageShownAgain",
     ScriptWriter(0)
         .page(2).click(Click::TestStart).pause(50).page(0).click(Click::Parar).page(2)
         .pause(60).pause(60).pause(60)
         .script()},
    // A read-back missing its values after the automatic write, the values typed by hand, then
    // "Parar": the read-back's next round ended and started test mode, which opened the port.
    {"AReadBackEndedAfterPararOpenedThePortAgain",
     ScriptWriter(kAutoWrite | kAutoTest | kSimulator)
         .click(Click::Iniciar).pause(3500).change(Change::Silent).pause(12000).page(1)
         .typeText(Field::Baud, "115200").typeText(Field::Rs485, "345 kbps").typeText(Field::Esc, "ESC - V3.0")
         .page(0).click(Click::Parar)
         .script()},
};

TEST(LineFuzzerFoundFaults, EachPlaysWithoutBreakingARule) {
  for (const FoundFault& found : kFoundFaults) EXPECT_EQ(playScript(found.script), "") << found.name;
}

TEST(LineFuzzerSeeds, TheRecordedSessionReachesTestModeAndTheCommunicationPage) {
  const record::Reading reading = record::readRecord(recordedSession());
  ASSERT_EQ(reading.failedLine, 0) << reading.problem;
  bool testMode = false, identified = false;
  for (const record::Event& event : reading.events) {
    testMode = testMode || (event.kind == record::EventKind::State && event.detail.starts_with("test"));
    identified = identified || (event.kind == record::EventKind::Received && event.bytes.find("Comutadora") != Bytes::npos);
  }
  EXPECT_TRUE(testMode);
  EXPECT_TRUE(identified);
}

}  // namespace
}  // namespace lumtor::fuzzing
