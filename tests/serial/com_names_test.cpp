// COM numbering over a made-up /dev and dosdevices tree: links fix numbers, device nodes fill
// the free ones family by family, whatever numbers a family misses, and anything else is no COM
// name.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "linux/com_name_book.h"
#include "linux/com_names.h"
#include "serial_harness.h"

namespace lumtor::doubles {
namespace {

using linux_platform::assignComNames;
using linux_platform::ComAssignment;
using linux_platform::ComNameBook;
using linux_platform::DeviceRoots;

// A machine described line by line, paths relative to a temporary root:
//   "dev/ttyS0"                a device node (a fresh pseudo-terminal behind it)
//   "dev/ttyS1=file"           a plain file
//   "path->pty:A"              a link to pseudo-terminal A
//   "path->dev/ttyUSB0"        a link to another path of the tree (written as an absolute path)
//   "path->/abs"               a link to an absolute path outside the tree
//   "path~>../text"            a link whose text is written as given
class FakeMachine {
 public:
  // Lines are carried out in order, but a link may come before its target, since creating a
  // symbolic link does not check that the target exists.
  explicit FakeMachine(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) add(line);
  }
  // Just a path: the folder exists only if a line puts something in it, which lets a case describe
  // a machine without a prefix.
  std::string prefix() const { return root_ / "prefix"; }
  DeviceRoots roots() const { return DeviceRoots{root_ / "dev", root_ / "sys"}; }

  // A device path as the table writes it.
  std::string render(const std::string& path) const {
    // Pseudo-terminals are looked up first, as their paths lie outside the root. A node such as
    // dev/ttyS0 comes back under its own name only if the code under test reports the node's path;
    // reporting the terminal behind it would show as "pty:node dev/ttyS0" and fail the case.
    for (const auto& [name, pty] : ptys_) {
      if (pty->slavePath() == path) return "pty:" + name;
    }
    std::string base = root_.path() + "/";
    return path.rfind(base, 0) == 0 ? path.substr(base.size()) : path;
  }

  // Removes the link itself, not what it points to. The pseudo-terminal stays in `ptys_`, so
  // adding the same node again later leads to the same terminal, as when a device returns.
  void remove(const std::string& relative) { std::filesystem::remove(root_ / relative); }
  // The separator decides the kind of entry; a line with none of them is a device node. An entry
  // that already exists makes create_symlink throw, so a path must be removed before it is added
  // again.
  void add(const std::string& line) {
    namespace fs = std::filesystem;
    // Cuts at the first occurrence of the separator, which stays out of both halves. In
    // "prefix/dosdevices/com-1->pty:J" the dash of "com-1" is not followed by ">", so the name
    // stays whole.
    auto split = [&](const std::string& separator) -> std::optional<std::pair<std::string, std::string>> {
      auto at = line.find(separator);
      if (at == std::string::npos) return std::nullopt;
      return std::make_pair(line.substr(0, at), line.substr(at + separator.size()));
    };
    auto makeParent = [&](const std::string& relative) { fs::create_directories(fs::path(root_ / relative).parent_path()); };
    if (auto literal = split("~>")) {
      makeParent(literal->first);
      // The text is stored untouched, and the system resolves it from the link's own folder. That
      // gives cases relative links, and with "com4~>com4" a link that leads to itself.
      fs::create_symlink(literal->second, root_ / literal->first);
    } else if (auto link = split("->")) {
      makeParent(link->first);
      const std::string& target = link->second;
      // Tries the three forms in turn. "pty:A" becomes the path of terminal A, "/nonexistent/ttyX"
      // stays as it is, and "dev/ttyUSB0" is placed under the root, so the link holds a full path
      // and works from whatever folder it lies in.
      std::string resolved = target.rfind("pty:", 0) == 0 ? pty(target.substr(4))
                             : target[0] == '/'           ? target
                                                          : root_ / target;
      fs::create_symlink(resolved, root_ / link->first);
    } else if (auto file = split("=file")) {
      root_.write(file->first, "not a device");
    } else {
      makeParent(line);
      // A link to a terminal stands in for the node, because creating a real device node needs
      // privileges a test run does not have. The "node " in the key keeps these terminals apart
      // from those that cases name themselves, such as "A".
      fs::create_symlink(pty("node " + line), root_ / line);
    }
  }

 private:
  // Opens a terminal the first time a name is used and returns the same one afterwards, so two
  // links to one name reach one device.
  std::string pty(const std::string& name) {
    auto& slot = ptys_[name];
    if (!slot) slot = std::make_unique<PseudoTerminal>();
    return slot->slavePath();
  }

  TempFolder root_;
  // Owns the terminals for the machine's whole life: once a pseudo-terminal is closed its device
  // path goes away, and the links to it would dangle.
  std::map<std::string, std::unique_ptr<PseudoTerminal>> ptys_;
};

// "COMn=path" for each, with " (link)" when a link fixed the number.
std::vector<std::string> rendered(const FakeMachine& machine, const std::vector<ComAssignment>& assignments) {
  // Keeps the order of the assignments, so comparing the result also checks that they come sorted
  // by number.
  std::vector<std::string> lines;
  for (const auto& assignment : assignments) {
    lines.push_back("COM" + std::to_string(assignment.number) + "=" + machine.render(assignment.devicePath) +
                    (assignment.fromLink ? " (link)" : ""));
  }
  return lines;
}

// `machine` holds lines for FakeMachine::add().
struct NumberingCase {
  const char* name;
  std::vector<std::string> machine;
  std::vector<std::string> expected;  // "COMn=path", with " (link)" when a link fixed it
};

// Found by GoogleTest through the argument's type; without it a failing case would be shown as the
// raw bytes of the struct.
void PrintTo(const NumberingCase& c, std::ostream* out) { *out << c.name; }

class ComNumbering : public ::testing::TestWithParam<NumberingCase> {};

TEST_P(ComNumbering, AssignsNumbersAsWineDoes) {
  FakeMachine machine(GetParam().machine);
  EXPECT_EQ(rendered(machine, assignComNames(machine.prefix(), machine.roots())), GetParam().expected);
}

// Links are settled first, then nodes take the lowest numbers left. With com2 and com4 linked,
// ttyS0, ttyS1 and ttyS2 get 1, 3 and 5, and ttyUSB0 is not listed again since com4 already leads
// to it. Node numbers compare as numbers, so ttyUSB2 comes before ttyUSB10, and a spelling with a
// leading zero such as ttyUSB01 is no node. Of COM4 and com4 the capital wins, as "C" is 0x43 and
// "c" is 0x63.
const NumberingCase kNumberingCases[] = {
    {"NothingAtAll", {}, {}},
    {"FamiliesInOrder",
     {"dev/ttyUSB0", "dev/ttyACM1", "dev/ttyS1", "dev/ttyACM0", "dev/ttyS0"},
     {"COM1=dev/ttyS0", "COM2=dev/ttyS1", "COM3=dev/ttyUSB0", "COM4=dev/ttyACM0", "COM5=dev/ttyACM1"}},
    // Wine's probing would stop at ttyS1 and ttyUSB0 and hide the ports behind them.
    {"AMissingNumberHidesNoNodeAfterIt",
     {"dev/ttyS0", "dev/ttyS2", "dev/ttyUSB1", "dev/ttyACM0"},
     {"COM1=dev/ttyS0", "COM2=dev/ttyS2", "COM3=dev/ttyUSB1", "COM4=dev/ttyACM0"}},
    {"NodesInTheOrderOfTheirNumbersNotOfTheirNames",
     {"dev/ttyUSB10", "dev/ttyUSB2", "dev/ttyS11", "dev/ttyS3", "dev/ttyUSB", "dev/ttyUSB01", "dev/ttySx1"},
     {"COM1=dev/ttyS3", "COM2=dev/ttyS11", "COM3=dev/ttyUSB2", "COM4=dev/ttyUSB10"}},
    {"APlainFileIsNoDeviceNode",
     {"dev/ttyS0", "dev/ttyS1=file", "dev/ttyS2", "dev/ttyUSB0"},
     {"COM1=dev/ttyS0", "COM2=dev/ttyS2", "COM3=dev/ttyUSB0"}},
    {"LinksFixNumbersAndNodesFillTheFreeOnes",
     {"dev/ttyS0", "dev/ttyS1", "dev/ttyS2", "dev/ttyUSB0", "prefix/dosdevices/com2->pty:X",
      "prefix/dosdevices/com4->dev/ttyUSB0"},
     {"COM1=dev/ttyS0", "COM2=pty:X (link)", "COM3=dev/ttyS1", "COM4=dev/ttyUSB0 (link)", "COM5=dev/ttyS2"}},
    {"LinkNamesInAnyCase",
     {"dev/ttyS0", "prefix/dosdevices/COM1->pty:A", "prefix/dosdevices/Com2->pty:B",
      "prefix/dosdevices/cOM3->pty:C"},
     {"COM1=pty:A (link)", "COM2=pty:B (link)", "COM3=pty:C (link)", "COM4=dev/ttyS0"}},
    {"ADeviceReachedByAnotherPathCountsOnce",
     {"dev/ttyUSB0", "dev/ttyUSB1", "dev/serial/by-id/usb-adapter~>../../ttyUSB0",
      "prefix/dosdevices/com10->dev/serial/by-id/usb-adapter"},
     {"COM1=dev/ttyUSB1", "COM10=dev/serial/by-id/usb-adapter (link)"}},
    {"RelativeLinkText",
     {"dev/ttyS5", "prefix/dosdevices/com3~>../../dev/ttyS5"},
     {"COM3=dev/ttyS5 (link)"}},
    {"DanglingLinksAndLinksToNoDeviceFixNothing",
     {"dev/ttyS0", "dev/ttyS1", "plain.txt=file", "prefix/dosdevices/com1->/nonexistent/ttyX",
      "prefix/dosdevices/com2->plain.txt", "prefix/dosdevices/com3->dev", "prefix/dosdevices/com4~>com4"},
     {"COM1=dev/ttyS0", "COM2=dev/ttyS1"}},
    {"NamesThatAreNoComNamesAreIgnored",
     {"dev/ttyS0", "prefix/dosdevices/c:->/", "prefix/dosdevices/lpt1->pty:A", "prefix/dosdevices/com->pty:B",
      "prefix/dosdevices/com0->pty:C", "prefix/dosdevices/com01->pty:D", "prefix/dosdevices/comx->pty:E",
      "prefix/dosdevices/com1a->pty:F", "prefix/dosdevices/xcom1->pty:G", "prefix/dosdevices/com 1->pty:H",
      "prefix/dosdevices/com99999999999->pty:I", "prefix/dosdevices/com-1->pty:J"},
     {"COM1=dev/ttyS0"}},
    {"TwoSpellingsOfOneNumberTheFirstInByteOrderWins",
     {"prefix/dosdevices/com4->pty:B", "prefix/dosdevices/COM4->pty:A"},
     {"COM4=pty:A (link)"}},
    {"NoPrefixFolderAtAll", {"dev/ttyUSB0"}, {"COM1=dev/ttyUSB0"}},
};

// The case's name becomes part of the test's name, so it must be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Machines, ComNumbering, ::testing::ValuesIn(kNumberingCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
  std::string portName;
  std::string expected;  // rendered device path, "" for none
};

// The machine numbers its ports 1, 2 and 5. A port may be given as "COM5" in any case or as the
// bare number "5"; whatever else is asked for must give an empty path.
TEST(ComNameResolution, NamesOpenTheirDevicesAndOddNamesOpenNothing) {
  FakeMachine machine({"dev/ttyS0", "dev/ttyS1", "prefix/dosdevices/com5->pty:A"});
  // The large numbers catch overflow: 4294967297 is 2^32 + 1, which cut to 32 bits would be 1 and
  // open COM1. 2147483648 is one more than a signed 32-bit integer holds. The name with a zero
  // byte is built with its length, 5, because the constructor would otherwise stop at that byte
  // and leave a plain "COM1".
  const std::vector<NameCase> cases = {
      {"COM1", "dev/ttyS0"},
      {"com2", "dev/ttyS1"},
      {"Com5", "pty:A"},
      {"5", "pty:A"},
      {"1", "dev/ttyS0"},
      {"COM3", ""},
      {"COM0", ""},
      {"0", ""},
      {"COM01", ""},
      {"01", ""},
      {" COM1", ""},
      {"COM1 ", ""},
      {"COM", ""},
      {"", ""},
      {"COM-1", ""},
      {"-1", ""},
      {"+1", ""},
      {"COM+1", ""},
      {"LPT1", ""},
      {"\\\\.\\COM1", ""},
      {"COM4294967297", ""},
      {"4294967297", ""},
      {"COM2147483648", ""},
      {std::string(100000, '9'), ""},
      {"COM" + std::string(100000, '1'), ""},
      {std::string("COM1\0", 5), ""},
      {"\xEF\xBC\xA3\xEF\xBC\xAF\xEF\xBC\xAD" "1", ""},
      {"com5/../com1", ""},
      {"../dosdevices/com5", ""},
  };
  for (const auto& c : cases) {
    // Cut to 40 characters, as two of the names run to 100,000 digits.
    SCOPED_TRACE("port name \"" + c.portName.substr(0, 40) + "\"");
    // A new book for each name, so that no lookup can depend on what an earlier one left behind.
    std::string path = ComNameBook(machine.prefix(), machine.roots()).resolve(c.portName);
    EXPECT_EQ(path.empty() ? "" : machine.render(path), c.expected);
  }
}

// One run of the program: the machine changes between looks at it.
struct RunStep {
  // Removals are done before additions, so one step can put another device at a node that was in
  // use. `expected` is the full list after both.
  std::vector<std::string> removed;  // paths relative to the root
  std::vector<std::string> added;    // machine lines
  std::vector<std::string> expected;
};

// `atStart` and `nextRun` come from books without a past, `steps` from one that remembers. Where
// the two differ, the case shows what that memory does.
struct RunCase {
  const char* what;
  std::vector<std::string> machine;
  std::vector<std::string> atStart;  // Wine's numbering
  std::vector<RunStep> steps;
  std::vector<std::string> nextRun;  // a new run on the last machine numbers as Wine does again
};

void PrintTo(const RunCase& c, std::ostream* out) { *out << c.what; }

class ComNamesInOneRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(ComNamesInOneRun, ADeviceKeepsItsNameWhileAwayAndNoOtherDeviceTakesIt) {
  const RunCase& run = GetParam();
  FakeMachine machine(run.machine);
  // One book for the whole run. It carries the names given so far from one assign() to the next,
  // which is what the steps put to the test.
  ComNameBook book(machine.prefix(), machine.roots());
  EXPECT_EQ(rendered(machine, book.assign()), run.atStart);
  for (std::size_t i = 0; i < run.steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i + 1));
    const RunStep& step = run.steps[i];
    for (const std::string& path : step.removed) machine.remove(path);
    for (const std::string& line : step.added) machine.add(line);
    EXPECT_EQ(rendered(machine, book.assign()), step.expected);
  }
  // A new book on the machine as the last step left it. It knows nothing of the earlier names and
  // numbers from 1 again.
  ComNameBook nextRun(machine.prefix(), machine.roots());
  EXPECT_EQ(rendered(machine, nextRun.assign()), run.nextRun);
}

// A device is known by its by-id link if it has one, else by its node. In the first case usb-A
// holds COM2 while away, so usb-B at the same node gets COM3, and usb-A takes COM2 again although
// it is now ttyUSB1. When ttyS0 goes, COM1 stays empty and nobody moves up. The next run has no
// such memory and gives ttyUSB0 and ttyUSB1 the numbers 1 and 2.
const RunCase kRuns[] = {
    {"an_adapter_away_keeps_its_name_and_gets_it_back_at_another_node",
     {"dev/ttyS0", "dev/ttyUSB0", "dev/serial/by-id/usb-A->dev/ttyUSB0"},
     {"COM1=dev/ttyS0", "COM2=dev/ttyUSB0"},
     {
         {{"dev/serial/by-id/usb-A", "dev/ttyUSB0"}, {}, {"COM1=dev/ttyS0"}},
         // Another adapter gets the free node, not the name.
         {{}, {"dev/ttyUSB0", "dev/serial/by-id/usb-B->dev/ttyUSB0"}, {"COM1=dev/ttyS0", "COM3=dev/ttyUSB0"}},
         // A is back as ttyUSB1.
         {{}, {"dev/ttyUSB1", "dev/serial/by-id/usb-A->dev/ttyUSB1"},
          {"COM1=dev/ttyS0", "COM2=dev/ttyUSB1", "COM3=dev/ttyUSB0"}},
         {{"dev/ttyS0"}, {}, {"COM2=dev/ttyUSB1", "COM3=dev/ttyUSB0"}},
     },
     {"COM1=dev/ttyUSB0", "COM2=dev/ttyUSB1"}},
    {"without_a_by_id_name_the_node_is_the_device",
     {"dev/ttyS0", "dev/ttyUSB0"},
     {"COM1=dev/ttyS0", "COM2=dev/ttyUSB0"},
     {
         {{"dev/ttyUSB0"}, {}, {"COM1=dev/ttyS0"}},
         {{}, {"dev/ttyUSB0"}, {"COM1=dev/ttyS0", "COM2=dev/ttyUSB0"}},
     },
     {"COM1=dev/ttyS0", "COM2=dev/ttyUSB0"}},
    {"a_simulator_link_keeps_its_number_while_it_is_gone",
     {"prefix/dosdevices/com1->pty:sim", "dev/ttyS0"},
     {"COM1=pty:sim (link)", "COM2=dev/ttyS0"},
     {
         {{"prefix/dosdevices/com1"}, {}, {"COM2=dev/ttyS0"}},
         {{}, {"prefix/dosdevices/com1->pty:sim again"}, {"COM1=pty:sim again (link)", "COM2=dev/ttyS0"}},
         {{"prefix/dosdevices/com1"}, {}, {"COM2=dev/ttyS0"}},
     },
     {"COM1=dev/ttyS0"}},
    {"a_device_behind_a_new_gap_stays_listed",
     {"dev/ttyUSB0", "dev/ttyUSB1"},
     {"COM1=dev/ttyUSB0", "COM2=dev/ttyUSB1"},
     {{{"dev/ttyUSB0"}, {}, {"COM2=dev/ttyUSB1"}}},
     {"COM1=dev/ttyUSB1"}},
    // An adapter that came back while its old node was still held open.
    {"ttyUSB1_without_ttyUSB0_from_the_start",
     {"dev/ttyS0", "dev/ttyUSB1", "dev/serial/by-id/usb-A->dev/ttyUSB1"},
     {"COM1=dev/ttyS0", "COM2=dev/ttyUSB1"},
     {},
     {"COM1=dev/ttyS0", "COM2=dev/ttyUSB1"}},
    {"two_adapters_the_first_pulled_and_plugged_in_again_elsewhere",
     {"dev/ttyUSB0", "dev/serial/by-id/usb-A->dev/ttyUSB0", "dev/ttyUSB1", "dev/serial/by-id/usb-B->dev/ttyUSB1"},
     {"COM1=dev/ttyUSB0", "COM2=dev/ttyUSB1"},
     {
         {{"dev/serial/by-id/usb-A", "dev/ttyUSB0"}, {}, {"COM2=dev/ttyUSB1"}},
         {{}, {"dev/ttyUSB2", "dev/serial/by-id/usb-A->dev/ttyUSB2"}, {"COM1=dev/ttyUSB2", "COM2=dev/ttyUSB1"}},
     },
     {"COM1=dev/ttyUSB1", "COM2=dev/ttyUSB2"}},
    // Without its link the adapter is a device like any other, and a new one in this run.
    {"a_link_removed_while_its_device_stays",
     {"dev/ttyUSB0", "dev/serial/by-id/usb-A->dev/ttyUSB0", "prefix/dosdevices/com9->dev/ttyUSB0"},
     {"COM9=dev/ttyUSB0 (link)"},
     {{{"prefix/dosdevices/com9"}, {}, {"COM1=dev/ttyUSB0"}}},
     {"COM1=dev/ttyUSB0"}},
    {"one_adapter_replaced_by_another_between_two_looks",
     {"dev/ttyS0", "dev/ttyUSB0", "dev/serial/by-id/usb-A->dev/ttyUSB0"},
     {"COM1=dev/ttyS0", "COM2=dev/ttyUSB0"},
     {
         {{"dev/serial/by-id/usb-A", "dev/ttyUSB0"},
          {"dev/ttyUSB0", "dev/serial/by-id/usb-B->dev/ttyUSB0"},
          {"COM1=dev/ttyS0", "COM3=dev/ttyUSB0"}},
         {{"dev/serial/by-id/usb-B", "dev/ttyUSB0"},
          {"dev/ttyUSB0", "dev/serial/by-id/usb-A->dev/ttyUSB0"},
          {"COM1=dev/ttyS0", "COM2=dev/ttyUSB0"}},
     },
     {"COM1=dev/ttyS0", "COM2=dev/ttyUSB0"}},
    // A link the user makes is Wine's own name for its device: it wins, and the device that had
    // the number moves to a free one.
    {"a_link_made_during_the_run_takes_its_number",
     {"dev/ttyS0", "dev/ttyS1"},
     {"COM1=dev/ttyS0", "COM2=dev/ttyS1"},
     {{{}, {"prefix/dosdevices/com2->pty:X"}, {"COM1=dev/ttyS0", "COM2=pty:X (link)", "COM3=dev/ttyS1"}}},
     {"COM1=dev/ttyS0", "COM2=pty:X (link)", "COM3=dev/ttyS1"}},
};

INSTANTIATE_TEST_SUITE_P(Runs, ComNamesInOneRun, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.what); });

// Saves the named environment variables when built and puts them back when destroyed, so a test
// that changes them leaves none of it to the tests that run later in the same process.
class EnvironmentGuard {
 public:
  // The loop reads `names_` and not `names`, which has been moved from by then.
  explicit EnvironmentGuard(std::vector<std::string> names) : names_(std::move(names)) {
    for (const auto& name : names_) {
      const char* value = ::getenv(name.c_str());
      // The value is copied, because the pointer getenv() gives may no longer hold once the
      // variable is set anew. No value is kept apart from an empty one, so a variable that was
      // unset is unset again and not left as "".
      saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
  }
  // Runs also when an assertion or an exception ends the test early.
  ~EnvironmentGuard() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  // Null removes the variable; an empty string leaves it set but empty. It changes the process
  // environment directly and saves nothing, so a guard naming the variable must already exist.
  static void set(const char* name, const char* value) {
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }

 private:
  std::vector<std::string> names_;
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(WinePrefix, ComesFromTheEnvironmentElseTheHomeFolder) {
  // In the first two fields null stands for a variable that is not set.
  struct Case {
    const char* winePrefix;
    const char* home;
    const char* expected;
  };
  // An empty WINEPREFIX counts as none and falls back to .wine in the home folder. A relative one
  // is returned as written, not made absolute, and needs no HOME.
  const Case cases[] = {
      {"/opt/prefix", "/home/tech", "/opt/prefix"},
      {"", "/home/tech", "/home/tech/.wine"},
      {nullptr, "/home/tech", "/home/tech/.wine"},
      {"relative/prefix", nullptr, "relative/prefix"},
  };
  // Built before the loop, while both variables still have the values to be restored.
  EnvironmentGuard guard({"WINEPREFIX", "HOME"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EnvironmentGuard::set("WINEPREFIX", c.winePrefix);
    EnvironmentGuard::set("HOME", c.home);
    EXPECT_EQ(linux_platform::winePrefix(), c.expected);
  }
}

}  // namespace
}  // namespace lumtor::doubles
