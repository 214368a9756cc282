// Session records on the real disk, written by their own thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "linux/record_file.h"
#include "linux/session_files_on_disk.h"
#include "testing/case_names.h"
#include "testing/temp_folder.h"

namespace lumtor::doubles {
namespace {

namespace fs = std::filesystem;
using linux_platform::SessionFilesOnDisk;

TEST(SessionFilesOnDiskTest, CreatesTheFolderAndWritesQueuedPiecesInOrder) {
  TempFolder folder;
  // Neither state nor Lumtor exists yet, so the writer has to make both levels. Asking for the
  // list before that gives nothing and is no failure, as the empty takeFailure() below shows.
  SessionFilesOnDisk files(folder / "state/Lumtor");
  EXPECT_TRUE(files.list().empty()) << "no folder yet";
  files.begin("a.log");
  for (int i = 0; i < 1000; ++i) files.append("line " + std::to_string(i) + "\n");
  files.end();
  files.begin("b.log");
  files.append("other\n");
  // append() only queues work for the writer's thread, so finish() must come before the files are
  // read. b.log is still open here: finish() waits for what is queued and does not need end()
  // first.
  files.finish();

  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += "line " + std::to_string(i) + "\n";
  EXPECT_EQ(folder.read("state/Lumtor/a.log"), expected);
  EXPECT_EQ(folder.read("state/Lumtor/b.log"), "other\n");
  EXPECT_EQ(files.takeFailure(), "");

  std::vector<StoredRecord> listed = files.list();
  ASSERT_EQ(listed.size(), 2u);
  // A folder is listed in no promised order, so sort by name before looking at single entries.
  std::sort(listed.begin(), listed.end(), [](auto& x, auto& y) { return x.name < y.name; });
  EXPECT_EQ(listed[0].name, "a.log");
  EXPECT_EQ(listed[0].bytes, expected.size());
  EXPECT_NEAR(static_cast<double>(listed[0].modifiedMs), static_cast<double>(files.now().epochMs), 60000.0);

  files.remove("a.log");
  files.finish();
  EXPECT_FALSE(fs::exists(folder / "state/Lumtor/a.log"));
}

// A record whose name ends in ".gz" is a gzip stream: the record reader (and zcat) gives back the
// text, and a writer killed before the end leaves every batch it handed over readable.
TEST(SessionFilesOnDiskTest, CompressedRecordsReadBackWholeAndUpToTheLastBatchWhenCutShort) {
  TempFolder folder;
  SessionFilesOnDisk files(folder / "r");
  std::string text;
  files.begin("a.log.gz");
  for (int batch = 0; batch < 50; ++batch) {
    std::string lines;
    for (int i = 0; i < 200; ++i) lines += "2026-12-15T05:00:00.000 rx COM3 115200 1B 30 35 01 | .05.\n";
    text += lines;
    files.append(lines);
  }
  files.finish();
  // Taken after finish() but before end(), so the 50 batches are in the file while the gzip stream
  // is still open. The cut-short half of the test reads this copy.
  const std::string whileWriting = folder.read("r/a.log.gz");
  files.end();
  files.finish();

  EXPECT_EQ(linux_platform::readRecordFile(folder / "r/a.log.gz", "-"), text);
  // 10,000 lines of 58 bytes are 580,000 bytes of text, so the file has to stay under 58,000.
  EXPECT_LT(folder.read("r/a.log.gz").size() * 10, text.size()) << "repetitive lines pack tenfold";
  // currentBytes() counts packed bytes on the disk, not text, and still answers for the record
  // after end().
  EXPECT_EQ(files.currentBytes(), folder.read("r/a.log.gz").size());
  // The file as a kill would have left it: every batch handed over, no end of stream.
  folder.write("cut.log.gz", whileWriting);
  EXPECT_EQ(linux_platform::readRecordFile(folder / "cut.log.gz", "-"), text);
}

TEST(SessionFilesOnDiskTest, AFolderThatCannotBeMadeIsAFailureToldOnce) {
  TempFolder folder;
  // A plain file in the way stops the folder from being made even for root, whom permission bits
  // would not stop.
  folder.write("state", "a file where the folder should be");
  SessionFilesOnDisk files(folder / "state/Lumtor");
  files.begin("a.log");
  files.append("x\n");
  files.append("y\n");
  files.finish();
  std::string failure = files.takeFailure();
  EXPECT_NE(failure.find(folder / "state/Lumtor"), std::string::npos) << failure;
  // Both appends went to a record that could not be opened, yet they add no failure of their own,
  // and taking the failure clears it.
  EXPECT_EQ(files.takeFailure(), "");
}

TEST(SessionFilesOnDiskTest, AFullDiskIsAFailureAndTheRestOfThatRecordIsDropped) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  TempFolder folder;
  fs::create_directories(folder / "records");
  // The link lets the record open under its own name; the write then fails as on a full disk,
  // because /dev/full answers ENOSPC.
  fs::create_symlink("/dev/full", folder / "records/full.log");
  SessionFilesOnDisk files(folder / "records");
  files.begin("full.log");
  files.append("x\n");
  files.finish();
  EXPECT_NE(files.takeFailure().find("No space left on device"), std::string::npos);
  files.append("y\n");
  files.finish();
  EXPECT_EQ(files.takeFailure(), "") << "one failure per record";
}

TEST(SessionFilesOnDiskTest, EndingWithWorkQueuedFinishesItFirst) {
  TempFolder folder;
  {
    // Leaving the block destroys the object with up to 1 MiB still queued and no finish() called,
    // so the destructor itself has to see the queue written out.
    SessionFilesOnDisk files(folder.path());
    files.begin("a.log");
    files.append(std::string(1 << 20, 'x'));
    files.end();
  }
  EXPECT_EQ(fs::file_size(folder / "a.log"), 1u << 20);
}

struct FolderCase {
  std::string what;
  // nullopt leaves the variable unset; an empty string sets it to nothing, which is a case of its
  // own.
  std::optional<std::string> stateHome;
  std::optional<std::string> home;
  std::string folder;
};

class RecordFolderTest : public ::testing::TestWithParam<FolderCase> {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_STATE_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      // Copied at once, because the pointer from getenv may not outlive the setenv and unsetenv
      // calls of the test.
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (auto& [name, value] : saved_) set(name, value);
  }
  static void set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_P(RecordFolderTest, FollowsTheStateHomeElseTheHomeFolder) {
  set("XDG_STATE_HOME", GetParam().stateHome);
  set("HOME", GetParam().home);
  EXPECT_EQ(linux_platform::sessionRecordFolder(), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, RecordFolderTest,
    ::testing::Values(FolderCase{"state_home", "/var/st", "/home/ana", "/var/st/Lumtor"},
                      FolderCase{"no_state_home", std::nullopt, "/home/ana", "/home/ana/.local/state/Lumtor"},
                      FolderCase{"empty_state_home", "", "/home/ana", "/home/ana/.local/state/Lumtor"},
                      FolderCase{"relative_state_home_is_ignored", "st", "/home/ana", "/home/ana/.local/state/Lumtor"},
                      FolderCase{"neither", std::nullopt, std::nullopt, ""}),
    NameFromWhat{});

}  // namespace
}  // namespace lumtor::doubles
