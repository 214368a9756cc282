// Lumtor.ini as Windows and Linux editors save it: each encoding and kind of line end is read as
// written and written back in the same encoding and line ends, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "core/settings/ini_file.h"
#include "linux/posix_file_system.h"
#include "testing/temp_folder.h"

namespace lumtor {
namespace {

using doubles::TempFolder;

linux_platform::PosixFileSystem files;

enum class Form { Ansi, Utf8, Utf8WithMark, Utf16Le, Utf16Be };

// `text` is Windows-1252 holding only ASCII and Latin-1 letters, whose code points are their bytes.
std::string saved(Form form, const std::string& text) {
  // A character becomes one two-byte unit whose other byte is zero, which holds only for code
  // points below 0x100: `\xE7` gives E7 00 in little-endian order and 00 E7 in big-endian.
  auto utf16 = [&](bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : text) {
      out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return out;
  };
  switch (form) {
    case Form::Ansi: return text;
    case Form::Utf8: return cp1252ToUtf8(text);
    case Form::Utf8WithMark: return "\xEF\xBB\xBF" + cp1252ToUtf8(text);
    case Form::Utf16Le: return utf16(false);
    case Form::Utf16Be: return utf16(true);
  }
  return {};
}

struct EncodingCase {
  const char* what;
  Form form;
  std::string lineEnd;
};
void PrintTo(const EncodingCase& c, std::ostream* out) { *out << c.what; }

class IniEncodingTest : public ::testing::TestWithParam<EncodingCase> {
 protected:
  // A file in the case's encoding and line ends; "|" stands for the line end.
  std::string file(const std::string& lines) const {
    std::string text;
    // Line ends go in before the text is encoded, so they are encoded with it: with `\r\n` in
    // UTF-16 little-endian, `|` ends up as 0D 00 0A 00. A `|` therefore cannot stand for itself in
    // the text.
    for (char c : lines) text += c == '|' ? GetParam().lineEnd : std::string(1, c);
    return saved(GetParam().form, text);
  }
};

TEST_P(IniEncodingTest, ReadsAsWrittenAndWritesBackInTheSameEncodingAndLineEnds) {
  TempFolder folder;
  const std::string before = file("; configura\xE7\xE3o|[Configuracao]|AutoGravar=1|; fim|[Rede]|Nome=Esta\xE7\xE3o|");
  folder.write("Lumtor.ini", before);
  IniFile ini(files, folder / "Lumtor.ini");

  EXPECT_TRUE(ini.readBool("Configuracao", "AutoGravar", false));
  // The value comes back in Windows-1252 whatever the file's encoding, so one expectation serves
  // the five forms.
  EXPECT_EQ(ini.readString("Rede", "Nome", "-"), "Esta\xE7\xE3o");

  ini.writeBool("Configuracao", "AutoGravar", true);
  EXPECT_EQ(folder.read("Lumtor.ini"), before) << "a value rewritten as it was changes no byte";

  // AutoGravar changes in place. LimpaLista is new and goes after the section's last entry, ahead
  // of the comment `; fim`. Novo does not exist yet, so its section is appended at the end.
  ini.writeBool("Configuracao", "AutoGravar", false);
  ini.writeBool("Configuracao", "LimpaLista", true);
  // The literal is split because `d` is a hex digit: in one piece, `\xEDda` would be read as a
  // single escape.
  ini.writeString("Rede", "Nome", "Sa\xED" "da");
  ini.writeString("Novo", "Op\xE7\xE3o", "\xE9");
  EXPECT_EQ(folder.read("Lumtor.ini"),
            file("; configura\xE7\xE3o|[Configuracao]|AutoGravar=0|LimpaLista=1|; fim|[Rede]|Nome=Sa\xED" "da|"
                 "[Novo]|Op\xE7\xE3o=\xE9|"));
  EXPECT_EQ(ini.readString("Novo", "Op\xE7\xE3o", "-"), "\xE9");
}

// The open last line must be closed before a section can follow it, with the line end used earlier
// in the file: in the `utf16be_cr` case that is 00 0D, not a CR LF.
TEST_P(IniEncodingTest, ALastLineWithoutItsLineEndGetsTheFilesOwn) {
  TempFolder folder;
  folder.write("Lumtor.ini", file("[Configuracao]|AutoGravar=1"));
  IniFile ini(files, folder / "Lumtor.ini");
  ini.writeBool("Outra", "AutoModoTeste", true);
  EXPECT_EQ(folder.read("Lumtor.ini"), file("[Configuracao]|AutoGravar=1|[Outra]|AutoModoTeste=1|"));
}

// Five forms times three line ends. The names become part of the test names, so a new case needs
// one of its own.
INSTANTIATE_TEST_SUITE_P(
    Editors, IniEncodingTest,
    ::testing::Values(EncodingCase{"ansi_crlf", Form::Ansi, "\r\n"}, EncodingCase{"ansi_lf", Form::Ansi, "\n"},
                      EncodingCase{"ansi_cr", Form::Ansi, "\r"}, EncodingCase{"utf8_crlf", Form::Utf8, "\r\n"},
                      EncodingCase{"utf8_lf", Form::Utf8, "\n"}, EncodingCase{"utf8_cr", Form::Utf8, "\r"},
                      EncodingCase{"utf8_mark_crlf", Form::Utf8WithMark, "\r\n"},
                      EncodingCase{"utf8_mark_lf", Form::Utf8WithMark, "\n"},
                      EncodingCase{"utf8_mark_cr", Form::Utf8WithMark, "\r"},
                      EncodingCase{"utf16le_crlf", Form::Utf16Le, "\r\n"}, EncodingCase{"utf16le_lf", Form::Utf16Le, "\n"},
                      EncodingCase{"utf16le_cr", Form::Utf16Le, "\r"}, EncodingCase{"utf16be_crlf", Form::Utf16Be, "\r\n"},
                      EncodingCase{"utf16be_lf", Form::Utf16Be, "\n"}, EncodingCase{"utf16be_cr", Form::Utf16Be, "\r"}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) { return info.param.what; });

struct NotUnderstoodCase {
  const char* what;
  std::string bytes;
};
void PrintTo(const NotUnderstoodCase& c, std::ostream* out) { *out << c.what; }

class IniNotUnderstoodTest : public ::testing::TestWithParam<NotUnderstoodCase> {};

// Reading falls back to the default, but writing throws, since going on would replace contents
// that were not decoded.
TEST_P(IniNotUnderstoodTest, ReadsAsNoFileAndIsNeverWritten) {
  TempFolder folder;
  folder.write("Lumtor.ini", GetParam().bytes);
  IniFile ini(files, folder / "Lumtor.ini");
  EXPECT_FALSE(ini.readBool("Configuracao", "AutoGravar", false));
  EXPECT_THROW(ini.writeBool("Configuracao", "AutoGravar", true), std::runtime_error);
  EXPECT_EQ(folder.read("Lumtor.ini"), GetParam().bytes);
}

// Lengths are given where there are zero bytes, because a string built from a bare literal ends at
// the first one. The cut file has 7 bytes: the mark and two and a half units. The surrogate D800
// is followed by `B`, not by its second half, and C3 starts a two-byte UTF-8 sequence that CR
// cannot finish. The UTF-32 case begins with FF FE, just like UTF-16 little-endian, so those two
// bytes alone do not settle the encoding.
INSTANTIATE_TEST_SUITE_P(
    Files, IniNotUnderstoodTest,
    ::testing::Values(
        NotUnderstoodCase{"utf16_cut_in_a_character", std::string("\xFF\xFE[\0C\0o", 7)},
        NotUnderstoodCase{"utf16_lone_surrogate", std::string("\xFF\xFE" "A\0\x00\xD8" "B\0", 8)},
        NotUnderstoodCase{"utf8_mark_then_broken_bytes", "\xEF\xBB\xBF[Configuracao]\r\nAutoGravar=1\xC3\r\n"},
        NotUnderstoodCase{"utf16_without_its_mark", std::string("[\0C\0]\0\r\0\n\0A\0=\0" "1\0", 16)},
        NotUnderstoodCase{"utf32", std::string("\xFF\xFE\0\0[\0\0\0", 8)}),
    [](const ::testing::TestParamInfo<NotUnderstoodCase>& info) { return info.param.what; });

}  // namespace
}  // namespace lumtor
