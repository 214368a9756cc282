// When the desktop cannot open what a button asks for, one box says what, where and what to do:
// whether the opener could not start at all or ended with an error after it started.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>

#include "testing/fake_session_files.h"
#include "testing/test_rig.h"

namespace lumtor::doubles {
namespace {

// The two moments at which a failure shows: at the click itself, or only later, when an opener
// that did start ends.
enum class Failure { CannotStart, EndsWithError };

struct OpenerCase {
  const char* what;
  // Runs before the program is started, so the files are in place from the beginning.
  std::function<void(TestRig&)> arrange;     // what is there before the click
  std::function<void(MainForm&)> click;
  // A function rather than a string, because the paths depend on the rig's own folder and are
  // known only once a rig exists.
  std::function<std::string(TestRig&)> target;  // the full path or address the box names
  const char* firstLine;                       // UTF-8, before the colon
  const char* todo;                            // UTF-8, a piece of what to do
};
void PrintTo(const OpenerCase& c, std::ostream* out) { *out << c.what; }

class OpenerFailures : public ::testing::TestWithParam<std::tuple<OpenerCase, Failure>> {
 protected:
  // The session files are handed to the platform before the test body calls start(), and their
  // folder is created because one of the cases opens it.
  OpenerFailures() {
    rig.platform.sessionFiles = &records;
    records.folderPath = rig.folder / "state/Lumtor";
    std::filesystem::create_directories(records.folderPath);
  }
  // Members are destroyed in reverse order, so records goes before rig. The program is ended here
  // first; otherwise it would still exist while the session files it was given are already gone.
  ~OpenerFailures() override { rig.app.reset(); }

  TestRig rig;
  // Built from rig.loop, so it must stay declared after rig.
  FakeSessionFiles records{rig.loop};
};

TEST_P(OpenerFailures, OneBoxSaysWhatCouldNotBeOpenedWhereAndWhatToDo) {
  const auto& [c, failure] = GetParam();
  c.arrange(rig);
  rig.start();
  // Set after start(), so only the click meets the failure. Exactly one of the two flags departs
  // from a working opener in each run.
  rig.launcher.succeed = failure != Failure::CannotStart;
  rig.launcher.endsWithError = failure == Failure::EndsWithError;

  rig.app->dispatcher().run([&] { c.click(rig.app->form()); });
  // The launcher records the request even when it is told not to succeed, so the target can be
  // checked for both kinds of failure.
  ASSERT_EQ(rig.launcher.opens.size(), 1u);
  const std::string target = c.target(rig);
  EXPECT_EQ(rig.launcher.opens[0].target, target);
  // An opener that started gives no reason for a box yet. The box may come only once endOpeners()
  // lets it end with its error.
  if (failure == Failure::EndsWithError) {
    EXPECT_TRUE(rig.dialogs.boxes.empty()) << "told before the opener ended";
    rig.launcher.endOpeners();
  }

  ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
  const RecordingDialogs::Box& box = rig.dialogs.boxes[0];
  EXPECT_EQ(box.caption, "Aviso");
  EXPECT_EQ(box.icon, MessageIcon::Warning);
  const std::string text = cp1252ToUtf8(box.text);
  // rfind with position 0 matches only at the start, so this is a prefix test: first line, colon,
  // target on a line of its own, then an empty line before the advice. The box holds code page
  // 1252 text, hence the conversion above.
  EXPECT_EQ(text.rfind(std::string(c.firstLine) + ":\n" + target + "\n\n", 0), 0u) << text;
  EXPECT_NE(text.find(c.todo), std::string::npos) << text;
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
}

// Stands in for arrange where a case needs no files.
void nothing(TestRig&) {}

// The two Ajuda cases click the same button; only the PDF beside the program decides between the
// file and the web address. The device case expects the last view of the list, as no adapter
// folder has been made.
const OpenerCase kOpeners[] = {
    {"Explorar", nothing, [](MainForm& f) { f.tbExplorar.userClick(); },
     [](TestRig& rig) { return rig.exeFolder(); }, "Não foi possível abrir a pasta",
     "Abra a pasta à mão no gerenciador de arquivos."},
    {"GerenciadorDeDispositivos", nothing, [](MainForm& f) { f.tbGerenciador.userClick(); },
     [](TestRig& rig) { return rig.platform.locations.deviceViews.back(); }, "Não foi possível abrir a pasta",
     "gerenciador de arquivos"},
    {"AjudaComOManual", [](TestRig& rig) { rig.folder.write("exe/Lumtor.pdf", "%PDF-1.4\n"); },
     [](MainForm& f) { f.tbAjuda.userClick(); }, [](TestRig& rig) { return rig.exeFolder() + "Lumtor.pdf"; },
     "Não foi possível abrir o manual", "Instale um leitor de PDF (por exemplo: sudo apt install evince) ou abra o arquivo à mão."},
    {"AjudaPeloEndereco", nothing, [](MainForm& f) { f.tbAjuda.userClick(); },
     [](TestRig& rig) { return rig.platform.locations.manualAddress; }, "Não foi possível abrir o endereço do manual",
     "Instale um navegador ou um leitor de PDF, ou abra o endereço à mão num navegador."},
    {"CSerialIni",
     [](TestRig& rig) { rig.folder.write("prefix/drive_c/Ostrane/CSerial.ini", "[Porta]\r\nCOM=COM3\r\n"); },
     [](MainForm& f) { f.tbArquivoConfiguracao.userClick(); },
     [](TestRig& rig) { return rig.platform.locations.installedNetworkFile; }, "Não foi possível abrir o arquivo",
     "Abra o arquivo à mão num editor de textos."},
    {"AbrirRegistrosDaSessao", nothing, [](MainForm& f) { f.miAbrirRegistros.click(); },
     [](TestRig& rig) { return std::string(rig.folder / "state/Lumtor"); }, "Não foi possível abrir a pasta",
     "gerenciador de arquivos"},
};

// Six openers times two failures give twelve tests.
INSTANTIATE_TEST_SUITE_P(Openers, OpenerFailures,
                         ::testing::Combine(::testing::ValuesIn(kOpeners),
                                            ::testing::Values(Failure::CannotStart, Failure::EndsWithError)),
                         [](const auto& info) {
                           // Test names may hold only ASCII letters, digits and underscores, so
                           // the what texts of this table must keep to these. A result is
                           // "Explorar_CannotStart".
                           return std::string(std::get<0>(info.param).what) +
                                  (std::get<1>(info.param) == Failure::CannotStart ? "_CannotStart" : "_EndsWithError");
                         });

// A text editor named for CSerial.ini that cannot start is told the same way.
TEST(OpenerFailure, AnEditorThatCannotStartIsTold) {
  TestRig rig;
  // With an editor named, the launcher is asked to start a program instead of opening a file, so
  // the request lands in starts and not in opens.
  rig.platform.locations.textEditor = "mousepad";
  rig.folder.write("prefix/drive_c/Ostrane/CSerial.ini", "[Porta]\r\nCOM=COM3\r\n");
  rig.start();
  rig.launcher.succeed = false;

  rig.app->dispatcher().run([&] { rig.app->form().tbArquivoConfiguracao.userClick(); });

  ASSERT_EQ(rig.launcher.starts.size(), 1u);
  ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
  EXPECT_EQ(cp1252ToUtf8(rig.dialogs.boxes[0].text).rfind(
                "Não foi possível abrir o arquivo:\n" + rig.platform.locations.installedNetworkFile + "\n\n", 0),
            0u);
}

// An opener that opens is followed by no box, also once it has ended.
TEST(OpenerFailure, AnOpenerThatOpensIsFollowedByNoBox) {
  TestRig rig;
  rig.start();
  // No manual file exists here, so the click asks for the web address; the launcher is left at its
  // defaults, which let the opener succeed.
  rig.app->dispatcher().run([&] { rig.app->form().tbAjuda.userClick(); });
  rig.launcher.endOpeners();
  EXPECT_EQ(rig.launcher.opens.size(), 1u);
  EXPECT_TRUE(rig.dialogs.boxes.empty());
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
}

}  // namespace
}  // namespace lumtor::doubles
