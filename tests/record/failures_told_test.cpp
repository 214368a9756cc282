// Failures that the program must not take on trust: a write the port cut short, a "Gravar" that
// finds nothing to write, and the failures the window keeps quiet (the start, the port list's
// refresh, a key's echo), which go to the error output and the session record instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "testing/case_names.h"
#include "testing/fake_session_files.h"
#include "testing/simulated_switcher.h"
#include "testing/test_rig.h"

namespace lumtor::doubles {
namespace {

using record::EventKind;

class FailuresTold : public ::testing::Test {
 public:
  FailuresTold() { rig.platform.sessionFiles = &files; }
  ~FailuresTold() override { rig.app.reset(); }

  MainForm& form() { return rig.app->form(); }
  // The port opened at 57600 bit/s without a search: the communication page opens it, and the
  // configuration page is shown again.
  void openPort() {
    form().edPorta.setText("COM3");
    form().pcPaginas.userSelect(MainForm::kPageComunicacao);
    form().pcPaginas.userSelect(MainForm::kPageConfiguracao);
  }
  // The state lines of the record written so far.
  std::vector<std::string> states() {
    rig.loop.advance(SessionRecorder::kFlushIntervalMs);
    std::vector<std::string> found;
    for (const std::string& name : files.begun) {
      for (const record::Event& e : record::readRecord(files.files.at(name).content).events) {
        if (e.kind == EventKind::State) found.push_back(e.detail);
      }
    }
    return found;
  }
  bool recorded(const std::string& prefix) {
    const std::vector<std::string> all = states();
    return std::any_of(all.begin(), all.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
  }

  TestRig rig;
  FakeSessionFiles files{rig.loop};
  SimulatedSwitcher switcher{rig.serial, rig.loop};
};

// Each write of the program, cut short by the port's time-out (a short count), fails as a write
// error does: the error report names the write, and nothing behaves as if it had gone out.
struct CutShortCase {
  const char* what;
  std::function<void(FailuresTold&)> arrange;  // up to just before the write
  std::function<void(FailuresTold&)> write;    // the user's action or the tick that writes
  std::function<void(FailuresTold&)> check;    // what must not follow a write that failed
};
void PrintTo(const CutShortCase& c, std::ostream* out) { *out << c.what; }

class WriteCutShort : public FailuresTold, public ::testing::WithParamInterface<CutShortCase> {};

TEST_P(WriteCutShort, IsReportedAsAFailedWriteAndNothingActsAsIfItWentOut) {
  rig.start();
  GetParam().arrange(*this);
  rig.serial.writeTakes = 0;
  rig.app->dispatcher().run([&] { GetParam().write(*this); });
  ASSERT_EQ(rig.dialogs.errorReports.size(), 1u) << form().mmLog.text();
  EXPECT_NE(rig.dialogs.errorReports[0].find("Unable to write to com port: 0 of "), std::string::npos)
      << rig.dialogs.errorReports[0];
  EXPECT_NE(rig.dialogs.errorReports[0].find("(win error code: 1460)"), std::string::npos);
  GetParam().check(*this);
}

INSTANTIATE_TEST_SUITE_P(
    EachWriter, WriteCutShort,
    ::testing::Values(
        CutShortCase{"settings_write",
                     [](FailuresTold& t) {
                       t.openPort();
                       t.form().cbSTVEL485.userSelect(1);
                     },
                     [](FailuresTold& t) { t.form().btnGravar.userClick(); },
                     [](FailuresTold& t) {
                       EXPECT_EQ(t.form().mmLog.text().find("Gravação enviada"_cp), Bytes::npos);
                       EXPECT_FALSE(t.recorded("written"));
                       EXPECT_FALSE(t.rig.ticking("tmLocaliza"));
                       EXPECT_EQ(t.form().cbSTVEL485.text(), "345 kbps");
                     }},
        CutShortCase{"poll",
                     [](FailuresTold& t) {
                       t.openPort();
                       t.form().pcPaginas.userSelect(MainForm::kPageModoTeste);
                       t.form().btnIniciaModoTeste.userClick();
                     },
                     [](FailuresTold& t) { t.rig.loop.advance(50); },
                     [](FailuresTold& t) { EXPECT_FALSE(t.rig.ticking("tmPrograma")); }},
        CutShortCase{"typed_key",
                     [](FailuresTold& t) {
                       t.openPort();
                       t.form().pcPaginas.userSelect(MainForm::kPageComunicacao);
                       t.form().mmComunicacao.userKeyPress('d');
                       t.rig.serial.clearWrites();
                     },
                     [](FailuresTold& t) { t.form().mmComunicacao.userKeyPress('0'); },
                     [](FailuresTold& t) { EXPECT_EQ(t.form().mmLog.text(), "D"); }}),
    NameFromWhat());

TEST_F(FailuresTold, AKeysEchoCutShortIsSaidQuietlyAndPollingGoesOn) {
  switcher.model.setOnline(1, true);
  switcher.model.scriptKeys(1, "a");
  rig.start();
  openPort();
  form().pcPaginas.userSelect(MainForm::kPageModoTeste);
  form().btnIniciaModoTeste.userClick();
  // Only a poll (three bytes) goes out whole; the echo of the key does not.
  rig.serial.writeTakes = 3;
  ASSERT_TRUE(rig.loop.runUntil([&] { return !rig.dialogs.quietFailures.empty(); }, 5000));
  EXPECT_NE(rig.dialogs.quietFailures[0].find("Unable to write to com port: 3 of "), std::string::npos)
      << rig.dialogs.quietFailures[0];
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
  EXPECT_TRUE(rig.ticking("tmPrograma"));
  EXPECT_TRUE(recorded("quiet-failure Unable to write to com port: 3 of "));
}

TEST_F(FailuresTold, GravarWithNothingToWriteSaysSoQuietlyAndSendsNothing) {
  rig.start();
  openPort();
  form().cbSTBAUD.userSetText("abc");  // typed by hand: no item of the list, so no value to write
  rig.serial.clearWrites();
  rig.app->dispatcher().run([&] { form().btnGravar.userClick(); });
  EXPECT_TRUE(rig.serial.writes().empty());
  EXPECT_FALSE(rig.ticking("tmLocaliza"));
  ASSERT_EQ(rig.dialogs.quietFailures.size(), 1u);
  EXPECT_EQ(rig.dialogs.quietFailures[0], "nothing was written: no setting box holds a value of its list");
  EXPECT_TRUE(recorded("quiet-failure nothing was written"));
}

TEST_F(FailuresTold, AStartThatFailsOpensTheWindowQuietlyButSaysWhy) {
  rig.ports.fail = true;
  rig.start();
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
  ASSERT_EQ(rig.dialogs.quietFailures.size(), 1u);
  EXPECT_NE(rig.dialogs.quietFailures[0].find("the start did not finish: "), std::string::npos);
  EXPECT_NE(rig.dialogs.quietFailures[0].find("Invalid data type for 'port'"), std::string::npos);
}

TEST_F(FailuresTold, APortListThatCannotBeReadIsSaidOnceAndLookedAtAgainAfterAClose) {
  rig.start();
  rig.ports.fail = true;
  rig.loop.advance(3000);
  ASSERT_EQ(rig.dialogs.quietFailures.size(), 1u) << "the refresh stops after its failure";
  EXPECT_NE(rig.dialogs.quietFailures[0].find("Invalid data type for 'port'"), std::string::npos);
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
  // A port opened and closed again starts the refresh anew, and its failure is said again.
  rig.ports.fail = false;
  openPort();
  form().btnParar.userClick();
  rig.ports.fail = true;
  rig.loop.advance(1000);
  EXPECT_EQ(rig.dialogs.quietFailures.size(), 2u);
}

}  // namespace
}  // namespace lumtor::doubles
