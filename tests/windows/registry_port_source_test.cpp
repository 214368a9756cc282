// The port list read from the registry's map of serial ports, as the test writes it.
#include <gtest/gtest.h>

#include "core/ports/port_watch.h"
#include "tests/windows/registry_fixture.h"
#include "windows/registry_port_source.h"
#include "windows/win32_event_loop.h"

namespace lumtor::windows_tests {
namespace {

const wchar_t* const kSerialMap = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

// The map with only the values a case writes; what was there comes back afterwards.
class SerialMap : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(map.exists());
    // valueNames() has finished before the first removal: taking values away while RegEnumValueW
    // counts through them would shift the indexes and skip some.
    for (const std::wstring& name : map.valueNames()) {
      saved.emplace_back(name, map.value(name));
      map.removeValue(name);
    }
  }
  // The case's own values go first, so that only the saved ones are left; each of those is written
  // back with its original type and raw bytes.
  void TearDown() override {
    for (const std::wstring& name : map.valueNames()) map.removeValue(name);
    for (const auto& [name, value] : saved) map.setBytes(name, value.first, value.second);
  }

  // If the map is missing it is created volatile and goes away with the fixture, which GoogleTest
  // makes anew for each test.
  MachineKey map{kSerialMap, true, REG_OPTION_VOLATILE};
  std::vector<std::pair<std::wstring, std::pair<DWORD, std::string>>> saved;
  // Listing works without a loop; the test for changes makes its own source with one.
  windows_platform::RegistryPortSource source{nullptr};
};

std::vector<std::string> entryTexts(const PortListing& listing) {
  std::vector<std::string> texts;
  for (const Bytes& entry : listing.entries) texts.push_back(cp1252ToUtf8(entry));
  return texts;
}

TEST_F(SerialMap, EntriesKeepTheRegistrysOrderAndTheFirstUsbOneIsPreferred) {
  map.setText(L"\\Device\\Serial0", L"COM1");
  map.setText(L"\\Device\\VCP0", L"COM5");
  map.setText(L"\\Device\\VCP1", L"COM6");
  const std::vector<SerialPortEntry> ports = source.listPorts();
  ASSERT_EQ(ports.size(), 3u);
  EXPECT_EQ(ports[1].deviceName, "\\Device\\VCP0");
  EXPECT_TRUE(ports[1].usb);
  EXPECT_FALSE(ports[0].usb);
  const PortListing listing = listingOf(ports);
  EXPECT_EQ(entryTexts(listing),
            (std::vector<std::string>{"Porta Comunicação (COM1)", "USB Serial Port (COM5)", "USB Serial Port (COM6)"}));
  // Indexes count from 0: COM5 at index 1 is the first entry with `usb` set, ahead of COM6.
  EXPECT_EQ(listing.preferred, 1);
}

TEST_F(SerialMap, OnlyTheExactLettersOfVcpMarkAUsbEntry) {
  map.setText(L"\\device\\vcp0", L"COM3");
  map.setText(L"\\Device\\Serial1", L"COM2");
  const PortListing listing = listingOf(source.listPorts());
  // rfind with start 0 can match only at the beginning, so this checks a prefix.
  for (const std::string& entry : entryTexts(listing)) EXPECT_EQ(entry.rfind("Porta Comunicação (", 0), 0u) << entry;
  EXPECT_EQ(listing.preferred, 0);
}

TEST_F(SerialMap, AValuesTextEndsAtItsFirstNulAndEmptyDataIsAnEmptyName) {
  // The length 16 is given because the bytes hold NULs: "COM7", a NUL, "XY" and a NUL make 8
  // UTF-16 units. The literal is split before the 7, as \0 followed directly by 7 would be read as
  // one octal escape.
  map.setBytes(L"\\Device\\VCP2", REG_SZ, std::string("C\0O\0M\0" "7\0\0\0X\0Y\0\0\0", 16));
  map.setBytes(L"\\Device\\VCP3", REG_SZ, "");
  const std::vector<SerialPortEntry> ports = source.listPorts();
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_EQ(ports[0].portName, "COM7");
  EXPECT_EQ(ports[1].portName, "");
}

TEST_F(SerialMap, AValueThatHoldsNoTextIsTheRegistrysError) {
  // A good value stands beside the bad one, so the test shows that one bad value fails the whole
  // listing instead of being left out.
  map.setText(L"\\Device\\Serial0", L"COM1");
  map.setBytes(L"\\Device\\VCP4", REG_BINARY, "\x01\x02");
  try {
    source.listPorts();
    FAIL() << "listed a value that holds no text";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Invalid data type for '\\Device\\VCP4'");
  }
}

TEST_F(SerialMap, AnAdapterPluggedInIsToldOnTheLoopAsAChange) {
  windows_platform::Win32EventLoop loop;
  windows_platform::RegistryPortSource watched(&loop);
  int changes = 0;
  ASSERT_TRUE(watched.notifyChanges([&changes] { ++changes; }));
  // The quiet spell shows that starting the watch is not itself told as a change.
  loop.runFor(50);
  EXPECT_EQ(changes, 0) << "told of a change that did not happen";
  map.setText(L"\\Device\\VCP5", L"COM9");
  EXPECT_TRUE(loop.runUntil([&changes] { return changes > 0; }, 1000));
  ASSERT_EQ(watched.listPorts().size(), 1u);
  // The watch goes on after the first change.
  const int before = changes;
  // The count is compared with `before`, not with a fixed number, so it does not matter how often
  // the first change was told.
  map.removeValue(L"\\Device\\VCP5");
  EXPECT_TRUE(loop.runUntil([&] { return changes > before; }, 1000));
  EXPECT_TRUE(watched.listPorts().empty());
}

TEST_F(SerialMap, NoValuesGiveAnEmptyListWithTheFirstIndex) {
  EXPECT_TRUE(source.listPorts().empty());
  EXPECT_EQ(listingOf({}).preferred, 0);
}

}  // namespace
}  // namespace lumtor::windows_tests
