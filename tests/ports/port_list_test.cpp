/*
 * Drives the application's port list through a TestRig and reads the result from the form. A test
 * puts entries into the rig's port source, then causes a look by starting the application,
 * clicking miAtualiza, advancing virtual time or announcing a change. The first groups cover
 * captions, hints, the placeholder line, selection and the port name taken from an entry. The
 * later ones cover when the source is read: ticks come once a second while the port is closed,
 * stop while it is open or after a failed look, and start again on a close. The last test follows
 * the note in the log about a hidden local port.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/ports/port_watch.h"
#include "testing/case_names.h"
#include "testing/test_rig.h"

namespace lumtor {
namespace {

using doubles::NameFromWhat;
using doubles::TestRig;

// The default device suits cases that look at COM names alone; several entries in one list may
// then share /dev/ttyS0.
SerialPortEntry plain(const std::string& com, const std::string& device = "/dev/ttyS0") {
  return {device, com, false};
}
SerialPortEntry usb(const std::string& com, const std::string& device = "/dev/ttyUSB0") {
  return {device, com, true};
}

// The address goes in twice: with the rfc2217 scheme as the device name, which the list returns as
// the hint, and bare as networkAddress. The entry is not USB, so it does not compete for the
// preferred place.
SerialPortEntry network(const std::string& com, const std::string& address) {
  SerialPortEntry entry{"rfc2217://" + address, com, false};
  entry.networkAddress = address;
  return entry;
}

// The plain entry's caption in Windows-1252: c-cedilla 0xE7, a-tilde 0xE3.
Bytes plainText(const std::string& com) { return "Porta Comunica\xE7\xE3o (" + com + ")"; }
Bytes usbText(const std::string& com) { return "USB Serial Port (" + com + ")"; }

// For an empty list expectPreferred has no meaning and is not compared.
struct ListCase {
  const char* what;
  std::vector<SerialPortEntry> found;
  std::vector<Bytes> expectItems;
  int expectPreferred;
};
void PrintTo(const ListCase& c, std::ostream* out) { *out << c.what; }


class PortListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(PortListTest, EntriesKeepTheSourcesOrderAndTheFirstUsbEntryIsPreferred) {
  const ListCase& c = GetParam();
  TestRig rig;
  rig.ports.entries = c.found;

  // The start lists the ports and selects the preferred entry.
  Lumtor& app = rig.start();

  EXPECT_EQ(app.form().lbListaCOM.items(), c.expectItems);
  if (!c.expectItems.empty()) {
    EXPECT_EQ(app.form().lbListaCOM.itemIndex(), c.expectPreferred);
  }
  std::vector<std::string> devices;
  for (const auto& entry : c.found) devices.push_back(entry.deviceName);
  // These entries carry no maker, product or serial number, so their hint is the bare device name.
  // The hints must stay in step with the items, position by position.
  EXPECT_EQ(app.form().lbListaCOM.itemHints(), devices);
}

// The preferred index is that of the first USB entry, or 0 without one: plain, USB, USB gives 1,
// two plain entries give 0, and plain, plain, USB gives 2. COM9 before COM2 and a threefold COM5
// show that nothing is sorted or merged.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortListTest,
    ::testing::Values(
        ListCase{"plain then two usb", {plain("COM1"), usb("COM5", "/dev/ttyUSB0"), usb("COM6", "/dev/ttyACM0")},
                 {plainText("COM1"), usbText("COM5"), usbText("COM6")}, 1},
        ListCase{"only plain", {plain("COM1"), plain("COM2", "/dev/ttyS1")}, {plainText("COM1"), plainText("COM2")}, 0},
        ListCase{"no ports", {}, {}, 0},
        ListCase{"usb first", {usb("COM3"), plain("COM1")}, {usbText("COM3"), plainText("COM1")}, 0},
        ListCase{"usb last", {plain("COM1"), plain("COM2"), usb("COM33")},
                 {plainText("COM1"), plainText("COM2"), usbText("COM33")}, 2},
        ListCase{"not sorted", {plain("COM9"), plain("COM2")}, {plainText("COM9"), plainText("COM2")}, 0},
        // A declared network port comes after the local ones; a USB adapter is still preferred.
        ListCase{"network port after usb", {plain("COM1"), usb("COM5"), network("COM20", "cabine-3:2001")},
                 {plainText("COM1"), usbText("COM5"), "Porta de rede cabine-3:2001 (COM20)"}, 1},
        ListCase{"network port alone", {network("COM20", "10.0.0.7:4001")}, {"Porta de rede 10.0.0.7:4001 (COM20)"}, 0},
        ListCase{"duplicates kept", {usb("COM5"), usb("COM5"), plain("COM5")},
                 {usbText("COM5"), usbText("COM5"), plainText("COM5")}, 0}),
    NameFromWhat());

// What the list says of its entries and of itself.
SerialPortEntry adapter(const std::string& maker, const std::string& product, const std::string& serial) {
  // Starts from a plain USB entry, so an empty argument leaves that field as if the adapter had
  // not reported it.
  SerialPortEntry entry = usb("COM33", "/dev/ttyUSB0");
  entry.maker = maker;
  entry.product = product;
  entry.serialNumber = serial;
  return entry;
}

// Works on a copy and returns it, so it can wrap the result of the other helpers, as in
// forbidden(usb("COM33")).
SerialPortEntry forbidden(SerialPortEntry entry) {
  entry.openable = false;
  return entry;
}

// The two texts differ in encoding: tool tips are UTF-8, while the placeholder is in the form's
// Windows-1252 bytes, where a-tilde is the single byte 0xE3.
struct DescriptionCase {
  const char* what;
  std::vector<SerialPortEntry> found;
  std::vector<std::string> toolTips;  // UTF-8
  Bytes placeholder;
};
void PrintTo(const DescriptionCase& c, std::ostream* out) { *out << c.what; }

class DescriptionTest : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(DescriptionTest, EntriesShowTheirDeviceAndTheListSaysWhyNothingCanBeUsed) {
  const DescriptionCase& c = GetParam();
  TestRig rig;
  Lumtor& app = rig.create();
  // The entries are set after the application is created, so it is the click below that brings
  // them into the list.
  rig.ports.entries = c.found;
  app.form().miAtualiza.click();
  EXPECT_EQ(app.form().lbListaCOM.itemHints(), c.toolTips);
  EXPECT_EQ(app.form().lbListaCOM.placeholderText(), c.placeholder);
  // The line is never an item.
  EXPECT_EQ(app.form().lbListaCOM.items().size(), c.found.size());
}

// Empty details leave out their whole line in the tool tip, label included. The permission text
// needs a list in which no entry can be opened: two forbidden ports show it, while one forbidden
// and one usable port leave the placeholder empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, DescriptionTest,
    ::testing::Values(
        DescriptionCase{"no ports", {}, {}, "Nenhuma porta serial encontrada: conecte o adaptador USB."},
        DescriptionCase{"built in port", {plain("COM1", "/dev/ttyS0")}, {"/dev/ttyS0"}, ""},
        DescriptionCase{"usb adapter",
                        {adapter("FTDI", "FT232R USB UART", "A10KXYZ1")},
                        {"/dev/ttyUSB0\nFabricante: FTDI\nProduto: FT232R USB UART\nNúmero de série: A10KXYZ1"},
                        ""},
        DescriptionCase{"adapter without serial number",
                        {adapter("Prolific", "USB-Serial Controller", "")},
                        {"/dev/ttyUSB0\nFabricante: Prolific\nProduto: USB-Serial Controller"},
                        ""},
        DescriptionCase{"adapter that says nothing", {adapter("", "", "")}, {"/dev/ttyUSB0"}, ""},
        DescriptionCase{"no port may be opened",
                        {forbidden(plain("COM1")), forbidden(usb("COM33", "/dev/ttyACM0"))},
                        {"/dev/ttyS0", "/dev/ttyACM0"},
                        "Sem permiss\xE3o para abrir as portas: sudo usermod -aG dialout tecnico e entre de novo na "
                        "sess\xE3o."},
        DescriptionCase{"one port may be opened",
                        {forbidden(plain("COM1")), usb("COM33")},
                        {"/dev/ttyS0", "/dev/ttyUSB0"},
                        ""}),
    NameFromWhat());

// Goes from no port to one and back, one tick each time, to show that the line is cleared as well
// as set.
TEST(PlaceholderRefreshTest, TheLineFollowsThePortsAsTheyComeAndGo) {
  TestRig rig;
  Lumtor& app = rig.start();
  const ListBox& list = app.form().lbListaCOM;
  EXPECT_FALSE(list.placeholderText().empty());

  rig.ports.entries = {usb("COM33")};
  rig.loop.advance(1000);
  EXPECT_EQ(list.items(), std::vector<Bytes>{usbText("COM33")});
  EXPECT_EQ(list.placeholderText(), "");

  rig.ports.entries = {};
  rig.loop.advance(1000);
  EXPECT_TRUE(list.items().empty());
  EXPECT_EQ(list.placeholderText(), "Nenhuma porta serial encontrada: conecte o adaptador USB.");
}

// Two looks in a row: shown is what the first finds, found what the second does. Index -1 stands
// for no selection.
struct RefreshCase {
  const char* what;
  std::vector<SerialPortEntry> shown;
  int selected;
  std::vector<SerialPortEntry> found;
  std::vector<Bytes> expectItems;
  int expectSelected;
};
void PrintTo(const RefreshCase& c, std::ostream* out) { *out << c.what; }


class RefreshRuleTest : public ::testing::TestWithParam<RefreshCase> {};

// The list shows the ports as they are: any change replaces the items (and clears the
// selection), the same ports leave them and their selection alone.
TEST_P(RefreshRuleTest, ItemsAreReplacedWhenThePortsChange) {
  const RefreshCase& c = GetParam();
  TestRig rig;
  Lumtor& app = rig.create();
  rig.ports.entries = c.shown;
  app.form().miAtualiza.click();
  app.form().lbListaCOM.setItemIndex(c.selected);
  // COM77 belongs to no entry in the cases, so a refresh that wrote to the port field would be
  // noticed. It is set after the selection, so that selecting cannot overwrite it.
  app.form().edPorta.setText("COM77");

  rig.ports.entries = c.found;
  app.form().miAtualiza.click();

  EXPECT_EQ(app.form().lbListaCOM.items(), c.expectItems);
  EXPECT_EQ(app.form().lbListaCOM.itemIndex(), c.expectSelected);
  EXPECT_EQ(app.form().edPorta.text(), "COM77");
}

// Equal counts are not enough to leave the list alone: COM5 replaced by COM6 keeps two items and
// still clears the selection. The selection is also lost when its own port remains, as when COM5
// joins a selected COM1. An identical result keeps index 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefreshRuleTest,
    ::testing::Values(
        RefreshCase{"same count different ports",
                    {plain("COM1"), plain("COM2"), plain("COM3")}, 1,
                    {usb("COM7"), usb("COM8"), usb("COM9")},
                    {usbText("COM7"), usbText("COM8"), usbText("COM9")}, -1},
        RefreshCase{"one adapter replaced by another within a refresh",
                    {plain("COM1"), usb("COM5")}, 1,
                    {plain("COM1"), usb("COM6")},
                    {plainText("COM1"), usbText("COM6")}, -1},
        RefreshCase{"the same ports again",
                    {plain("COM1"), usb("COM5")}, 1,
                    {plain("COM1"), usb("COM5")},
                    {plainText("COM1"), usbText("COM5")}, 1},
        RefreshCase{"one port fewer",
                    {plain("COM1"), usb("COM5"), usb("COM6")}, 1,
                    {plain("COM1"), usb("COM6")},
                    {plainText("COM1"), usbText("COM6")}, -1},
        RefreshCase{"one port more",
                    {plain("COM1")}, 0,
                    {plain("COM1"), usb("COM5")},
                    {plainText("COM1"), usbText("COM5")}, -1},
        RefreshCase{"all ports gone", {plain("COM1"), usb("COM5")}, 0, {}, {}, -1},
        RefreshCase{"still none", {}, -1, {}, {}, -1}),
    NameFromWhat());

// A look asked for by a click passes its exception on to the caller, unlike a failing tick, which
// stays quiet.
TEST(PortListErrorTest, AnUnreadableSourceLeavesTheListAndReachesTheCaller) {
  TestRig rig;
  Lumtor& app = rig.create();
  rig.ports.entries = {plain("COM1"), usb("COM5")};
  app.form().miAtualiza.click();
  app.form().lbListaCOM.setItemIndex(1);

  // The entries are emptied along with the failure, so a failed look that still replaced the items
  // would show as an empty list.
  rig.ports.entries = {};
  rig.ports.fail = true;
  EXPECT_THROW(app.form().miAtualiza.click(), std::runtime_error);
  EXPECT_EQ(app.form().lbListaCOM.items(), (std::vector<Bytes>{plainText("COM1"), usbText("COM5")}));
  EXPECT_EQ(app.form().lbListaCOM.itemIndex(), 1);
}

// The items are set on the list box directly, without the port source: the port name has to come
// out of the caption text.
struct PickCase {
  const char* what;
  std::vector<Bytes> items;
  int clicked;  // -1: the handler runs with nothing selected
  Bytes expectPort;
};
void PrintTo(const PickCase& c, std::ostream* out) { *out << c.what; }


class PortPickTest : public ::testing::TestWithParam<PickCase> {};

TEST_P(PortPickTest, TheSelectedEntryGivesThePortName) {
  const PickCase& c = GetParam();
  TestRig rig;
  Lumtor& app = rig.create();
  // This text survives when the handler finds nothing selected, which tells "left alone" apart
  // from "cleared".
  app.form().edPorta.setText("before");
  app.form().lbListaCOM.setItems(c.items);
  if (c.clicked >= 0) {
    app.form().lbListaCOM.userClick(c.clicked);
  } else {
    app.form().lbListaCOM.click();
  }
  EXPECT_EQ(app.form().edPorta.text(), c.expectPort);
  // Picking an entry fills in the name and does not open the port.
  EXPECT_FALSE(rig.serial.isOpen());
}

// The nested case guards the cutting of the caption "USB Serial Port (COM(3))": stopping at the
// first closing parenthesis would give "COM(3", and starting from the last opening one would give
// "3)".
INSTANTIATE_TEST_SUITE_P(
    Cases, PortPickTest,
    ::testing::Values(
        PickCase{"usb entry", {plainText("COM1"), usbText("COM12")}, 1, "COM12"},
        PickCase{"plain entry", {plainText("COM1"), usbText("COM12")}, 0, "COM1"},
        PickCase{"parentheses inside the name", {usbText("COM(3)")}, 0, "COM(3)"},
        PickCase{"nothing selected", {plainText("COM1")}, -1, "before"},
        PickCase{"empty list", {}, -1, "before"}),
    NameFromWhat());

// With two adapters present the first one wins, and its name reaches the port field without a
// click. The refresh timer is already running at that point.
TEST(StartUpTest, TheFirstUsbPortIsSelectedAndItsNameTaken) {
  TestRig rig;
  rig.ports.entries = {plain("COM1"), usb("COM5"), usb("COM6", "/dev/ttyUSB1")};
  Lumtor& app = rig.start();
  EXPECT_EQ(app.form().lbListaCOM.itemIndex(), 1);
  EXPECT_EQ(app.form().edPorta.text(), "COM5");
  EXPECT_TRUE(rig.ticking("tmLocalizaCOM"));
}

// The refresh timer on virtual time.
class RefreshTimerTest : public ::testing::Test {
 protected:
  // The entry has to be there before the start, so that the tests begin with COM1 listed. No time
  // has passed yet, so the first tick is due at 1000 ms.
  void SetUp() override {
    rig.ports.entries = {plain("COM1")};
    rig.start();
  }
  ListBox& list() { return rig.app->form().lbListaCOM; }
  // Opens the port component directly, without going through the form's controls.
  void openPort() {
    rig.app->port().Port = "COM1";
    rig.app->port().OpenPort();
  }
  TestRig rig;
};

TEST_F(RefreshTimerTest, APortPluggedInWhileClosedShowsWithinOneTick) {
  rig.loop.advance(500);
  rig.ports.entries.push_back(usb("COM5"));
  // 500 + 499 = 999 ms, one short of the tick, so the new port must still be absent. The next
  // millisecond brings it in.
  rig.loop.advance(499);
  EXPECT_EQ(list().items().size(), 1u);
  rig.loop.advance(1);
  EXPECT_EQ(list().items(), (std::vector<Bytes>{plainText("COM1"), usbText("COM5")}));
  EXPECT_TRUE(rig.ticking("tmLocalizaCOM"));
}

TEST_F(RefreshTimerTest, TheListRefreshesOncePerSecondWhileNoPortIsOpen) {
  // The start has already read the source, so calls are counted from here: 5000 ms at one tick a
  // second make 5.
  int before = rig.ports.calls;
  rig.loop.advance(5000);
  EXPECT_EQ(rig.ports.calls - before, 5);
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
}

TEST_F(RefreshTimerTest, AnOpenPortStopsTheTimerButAtualizaStillRefreshes) {
  openPort();
  int before = rig.ports.calls;
  rig.ports.entries.push_back(usb("COM5"));
  // Time for ten ticks, yet the source is not read while the port is open.
  rig.loop.advance(10000);
  EXPECT_EQ(rig.ports.calls, before);
  EXPECT_EQ(list().items().size(), 1u);
  EXPECT_FALSE(rig.ticking("tmLocalizaCOM"));

  rig.app->form().miAtualiza.click();
  EXPECT_EQ(list().items(), (std::vector<Bytes>{plainText("COM1"), usbText("COM5")}));
  // A manual look refreshes the items but must not set the timer going again while the port is
  // open.
  EXPECT_FALSE(rig.ticking("tmLocalizaCOM"));
}

TEST_F(RefreshTimerTest, ClosingThePortRestartsTheRefreshOneSecondLater) {
  openPort();
  rig.loop.advance(3000);
  rig.ports.entries.push_back(usb("COM5"));
  int before = rig.ports.calls;
  // Closing starts the timer but does not look at once: the source is still unread after 999 ms
  // and read once at 1000.
  rig.app->port().ClosePort();
  EXPECT_TRUE(rig.ticking("tmLocalizaCOM"));
  rig.loop.advance(999);
  EXPECT_EQ(rig.ports.calls, before);
  rig.loop.advance(1);
  EXPECT_EQ(rig.ports.calls, before + 1);
  EXPECT_EQ(list().items().size(), 2u);
}

// A failing tick keeps the old items and stops the timer without a report or a message box. A
// source that works again does not restart it; opening and closing the port does.
TEST_F(RefreshTimerTest, AFailedRefreshStopsTheTimerQuietlyUntilTheNextClose) {
  rig.ports.fail = true;
  rig.loop.advance(1000);
  EXPECT_FALSE(rig.ticking("tmLocalizaCOM"));
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
  EXPECT_TRUE(rig.dialogs.boxes.empty());
  EXPECT_EQ(list().items(), (std::vector<Bytes>{plainText("COM1")}));

  rig.ports.fail = false;
  rig.ports.entries.push_back(usb("COM5"));
  // Taken after the failed look, so that look does not enter the count, whether or not the source
  // counted it.
  int before = rig.ports.calls;
  rig.loop.advance(10000);
  EXPECT_EQ(rig.ports.calls, before);
  EXPECT_EQ(list().items().size(), 1u);

  openPort();
  rig.app->port().ClosePort();
  rig.loop.advance(1000);
  EXPECT_EQ(rig.ports.calls, before + 1);
  EXPECT_EQ(list().items().size(), 2u);
  EXPECT_TRUE(rig.ticking("tmLocalizaCOM"));
}

// A source that tells of its changes, on virtual time.
class AnnouncedChangeTest : public RefreshTimerTest {
 protected:
  // The flag has to be set before the base class starts the application, so that it meets an
  // announcing source from the beginning.
  void SetUp() override {
    rig.ports.announces = true;
    RefreshTimerTest::SetUp();
  }
};

// No virtual time passes between an announcement and its check, so the list must be updated within
// announce() itself and not by the next tick.
TEST_F(AnnouncedChangeTest, APluggedOrPulledPortIsListedAtOnce) {
  rig.ports.entries.push_back(usb("COM5"));
  rig.ports.announce();
  EXPECT_EQ(list().items(), (std::vector<Bytes>{plainText("COM1"), usbText("COM5")}));

  rig.ports.entries.pop_back();
  rig.ports.announce();
  EXPECT_EQ(list().items(), (std::vector<Bytes>{plainText("COM1")}));
  EXPECT_TRUE(rig.ticking("tmLocalizaCOM"));
}

// Ten ticks pass without a read, where a source that does not announce would be read ten times.
// The timer keeps running all the same.
TEST_F(AnnouncedChangeTest, TicksWithoutAnAnnouncedChangeReadNothingButKeepTheTimer) {
  int before = rig.ports.calls;
  rig.loop.advance(10000);
  EXPECT_EQ(rig.ports.calls, before);
  EXPECT_TRUE(rig.ticking("tmLocalizaCOM"));
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
}

// An announcement made while the port is open is remembered instead of acted on. It leads to a
// single look, 1000 ms after the close, and is then used up.
TEST_F(AnnouncedChangeTest, AChangeWhileAPortIsOpenWaitsForTheFirstTickAfterTheClose) {
  openPort();
  int before = rig.ports.calls;
  rig.ports.entries.push_back(usb("COM5"));
  rig.ports.announce();
  rig.loop.advance(5000);
  EXPECT_EQ(rig.ports.calls, before);
  EXPECT_EQ(list().items().size(), 1u);

  rig.app->port().ClosePort();
  rig.loop.advance(999);
  EXPECT_EQ(list().items().size(), 1u);
  rig.loop.advance(1);
  EXPECT_EQ(list().items().size(), 2u);
  // Listed once: the ticks after it have nothing new to read.
  rig.loop.advance(5000);
  EXPECT_EQ(rig.ports.calls, before + 1);
}

// The failure happens inside announce() here, not in a tick, and must not come out of it as an
// exception. It ends as quietly: old items kept, timer stopped.
TEST_F(AnnouncedChangeTest, AFailedListingAfterAChangeStopsTheTimerQuietly) {
  rig.ports.fail = true;
  rig.ports.announce();
  EXPECT_FALSE(rig.ticking("tmLocalizaCOM"));
  EXPECT_TRUE(rig.dialogs.errorReports.empty());
  EXPECT_EQ(list().items(), (std::vector<Bytes>{plainText("COM1")}));
}

}  // namespace
}  // namespace lumtor

namespace lumtor {
namespace {

// The network port declared as COM5 takes the name of this machine's COM5: the window's log says
// so once, however often the list is looked at, and again for another device under that name.
TEST(HiddenPortTest, TheLogSaysOnceWhichLocalPortADeclaredNetworkPortHides) {
  doubles::TestRig rig;
  SerialPortEntry declared = network("COM5", "cabine-3:2001");
  // Names the local device that the declared port covers. The entry is at index 1, which the
  // change further down relies on.
  declared.hiddenDevice = "/dev/ttyUSB0";
  rig.ports.entries = {plain("COM1"), declared};
  Lumtor& app = rig.start();
  // The start and three ticks look at the same entries, so a note written at each look would be
  // counted several times.
  rig.loop.advance(3000);
  const Bytes said = "A porta de rede cabine-3:2001, declarada como COM5 no Lumtor.ini, esconde a porta COM5 deste computador "
                     "(/dev/ttyUSB0): COM5 abre a porta de rede.";
  // Counts the places where the text occurs in the log, reading the log anew on each call. The
  // search moves on by one character after a hit and ends at npos.
  auto times = [&](const Bytes& text) {
    const Bytes& log = app.form().mmLog.text();
    int count = 0;
    for (std::size_t at = log.find(text); at != Bytes::npos; at = log.find(text, at + 1)) ++count;
    return count;
  };
  EXPECT_EQ(times(said), 1) << app.form().mmLog.text();
  // The COM name and the address stay the same and the hidden device alone changes, which must be
  // enough for a new note.
  rig.ports.entries[1].hiddenDevice = "/dev/ttyUSB1";
  rig.loop.advance(1000);
  EXPECT_EQ(times(said), 1);
  // The shorter text contains the new device, so the note about ttyUSB0 cannot be counted here.
  // The earlier check shows that the old note was not repeated.
  EXPECT_EQ(times("deste computador (/dev/ttyUSB1)"), 1) << app.form().mmLog.text();
}

}  // namespace
}  // namespace lumtor
