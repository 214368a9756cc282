// The network ports declared in Lumtor.ini: read as written, whatever else the file holds, and
// never written back.
#include <gtest/gtest.h>

#include "core/settings/ini_file.h"
#include "core/settings/network_ports_setting.h"
#include "portable/network_port_book.h"
#include "linux/posix_file_system.h"
#include "testing/temp_folder.h"

namespace lumtor {
namespace {

// The section is found whatever the case of its name, and the first one wins: COM3 stands in
// another section and COM30 in a second [PortasRede], so neither counts. Of the two COM20 lines
// the first holds, and the second is not even listed as rejected. COM22 names another scheme and
// COM23 has no value, so both go to rejected.
TEST(NetworkPortsSettingTest, EachDeclarationOfTheSectionIsReadAndNothingElse) {
  doubles::TempFolder folder;
  const Bytes content =
      "[Configuracao]\r\nAutoGravar=1\r\nCOM3=rfc2217://not-here:1\r\n"
      "[portasrede]\r\n; cabinet 3\r\nCOM20 = rfc2217://cabine-3:2001\r\ncom21=RFC2217://10.0.0.7:4001\r\n"
      "COM22=tcp://cabine-4:2001\r\nCOM23=\r\nCOM20=rfc2217://twice:1\r\n"
      "[PortasRede]\r\nCOM30=rfc2217://second-section:1\r\n";
  folder.write("Lumtor.ini", content);
  linux_platform::PosixFileSystem files;
  const NetworkPortsSetting setting = loadNetworkPorts(files, folder / "Lumtor.ini");

  ASSERT_EQ(setting.ports.size(), 2u);
  EXPECT_EQ(setting.ports[0].name, "COM20");
  EXPECT_EQ(setting.ports[0].address.host, "cabine-3");
  EXPECT_EQ(setting.ports[0].address.port, 2001);
  EXPECT_EQ(setting.ports[1].name, "com21");
  EXPECT_EQ(setting.ports[1].address.host, "10.0.0.7");
  EXPECT_EQ(setting.rejected, (std::vector<Bytes>{"COM22=tcp://cabine-4:2001", "COM23="}));
  EXPECT_EQ(folder.read("Lumtor.ini"), content) << "the file is only read";

  // A file that does not exist gives no ports and raises no error.
  EXPECT_TRUE(loadNetworkPorts(files, folder / "missing.ini").ports.empty());
}

// The book goes by the number in a name, so com20 repeats COM20 and is turned away, the first
// address being kept. The declared list comes sorted, 20 before 21, though 21 was given first.
TEST(NetworkPortsSettingTest, TheBookKnowsEachComNumberOnceByAnySpellingOfItsName) {
  portable::NetworkPortBook book({{"COM21", {"b", 2}}, {"COM20", {"a", 1}}, {"com20", {"again", 3}},
                                        {"Porta1", {"c", 4}}, {"COM0", {"d", 5}}});
  ASSERT_EQ(book.declared().size(), 2u);
  EXPECT_EQ(book.declared()[0].number, 20);
  EXPECT_EQ(book.declared()[1].number, 21);
  EXPECT_EQ(book.rejected(), (std::vector<std::string>{"com20=rfc2217://again:3", "Porta1=rfc2217://c:4",
                                                       "COM0=rfc2217://d:5"}));
  for (const char* name : {"COM20", "com20", "20"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(book.addressOf(name).has_value());
    EXPECT_EQ(book.addressOf(name)->host, "a");
  }
  // The whole name must match: COM2 and COM200 share a beginning with COM20, and a leading zero
  // makes COM020 no spelling of it.
  for (const char* name : {"COM2", "COM200", "COM020", "XCOM20", ""}) EXPECT_FALSE(book.addressOf(name).has_value()) << name;

  // Built from the settings, it rejects the lines they could not read as well.
  const portable::NetworkPortBook fromSettings(NetworkPortsSetting{{{"COM20", {"a", 1}}, {"COM20", {"b", 2}}}, {"COM9=x"}});
  EXPECT_EQ(fromSettings.rejected(), (std::vector<std::string>{"COM9=x", "COM20=rfc2217://b:2"}));
}

TEST(IniKeysTest, TheKeysOfTheFirstSectionOfANameComeInFileOrderOnce) {
  // X repeats x in another case, ;c is a comment and =5 has no name, so x and Y remain; the later
  // [s] is not joined to [S].
  const Bytes content = "a=1\r\n[S]\r\nx=1\r\n;c=3\r\n\r\nY = 2\r\nX=4\r\n=5\r\n[T]\r\nz=1\r\n[s]\r\nw=1\r\n";
  EXPECT_EQ(ini::keysOf(content, "s"), (std::vector<Bytes>{"x", "Y"}));
  EXPECT_EQ(ini::keysOf(content, "T"), (std::vector<Bytes>{"z"}));
  EXPECT_TRUE(ini::keysOf(content, "none").empty());
}

}  // namespace
}  // namespace lumtor
