// The directory indexes behind names in another case: kept while the
// directory stays as it was, scanned again the moment it changes, so no
// look-up answers what a fresh scan would not.
#include <stdio.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/files/file_test_support.h"
#include "platform/files/files_linux.h"

namespace quillbrook {
namespace {

using file_test::MapEnvironment;
using file_test::ScratchDirectory;

void WriteFile(const std::string& path, const char* text) { std::ofstream(path) << text; }

class DirectoryIndexTest : public ::testing::Test {
 public:
  DirectoryIndexTest() : files(environment) {
    environment.values["QUILLBROOK_DRIVE_C"] = scratch.path();
    files.SetScanCheck([this] { ++scannedEntries; });
    scratch.Write("up/keep.zip", "kk");
    scratch.Write("up/old.zip", "ooo");
  }
  // Long enough that the directory's times lie beyond any timestamp step,
  // so only its changed times can tell the index is stale.
  static void LetTheDirectoryAge() { std::this_thread::sleep_for(std::chrono::milliseconds(60)); }
  std::string Up(const char* name) { return scratch / (std::string("up/") + name); }

  ScratchDirectory scratch;
  MapEnvironment environment;
  LinuxFileSystem files;
  int scannedEntries = 0;
};

TEST_F(DirectoryIndexTest, AnUnchangedDirectoryIsScannedOnceForAllItsNames) {
  LetTheDirectoryAge();
  EXPECT_EQ(files.FirstMatchSize("C:\\UP\\KEEP.ZIP"), 2);
  int afterFirst = scannedEntries;
  EXPECT_GT(afterFirst, 0);
  EXPECT_EQ(files.FirstMatchSize("C:\\UP\\OLD.ZIP"), 3);
  EXPECT_EQ(files.FirstMatchSize("C:\\UP\\MISSING.ZIP"), -1);
  EXPECT_TRUE(files.FileExists("C:\\UP\\KEEP.ZIP"));
  EXPECT_EQ(scannedEntries, afterFirst);
}

struct Change {
  const char* what;
  std::function<void(DirectoryIndexTest&)> make;
  const char* dosName;
  int32_t size;
};

TEST_F(DirectoryIndexTest, CreationRemovalAndRenameAreSeenByTheNextLookUp) {
  const Change changes[] = {
      {"created", [](auto& t) { WriteFile(t.Up("new.zip"), "nnnn"); }, "C:\\UP\\NEW.ZIP", 4},
      {"removed", [](auto& t) { unlink(t.Up("old.zip").c_str()); }, "C:\\UP\\OLD.ZIP", -1},
      {"renamed away", [](auto& t) { rename(t.Up("new.zip").c_str(), t.Up("moved.zip").c_str()); },
       "C:\\UP\\NEW.ZIP", -1},
      {"renamed here", [](auto&) {}, "C:\\UP\\MOVED.ZIP", 4},
      // An earlier name in byte order now comes first.
      {"other case created", [](auto& t) { WriteFile(t.Up("Moved.zip"), "m"); }, "C:\\UP\\MOVED.ZIP", 1},
      {"directory replaced",
       [](auto& t) {
         rename(t.scratch.path().c_str(), (t.scratch.path() + ".gone").c_str());
         std::filesystem::create_directories(t.scratch / "up");
         WriteFile(t.Up("keep.zip"), "kkkkkk");
       },
       "C:\\UP\\KEEP.ZIP", 6},
  };
  for (bool aged : {true, false}) {
    SCOPED_TRACE(aged ? "aged directory" : "directory changed within the timestamp step");
    for (const Change& change : changes) {
      SCOPED_TRACE(change.what);
      if (aged) LetTheDirectoryAge();
      files.FirstMatchSize("C:\\UP\\KEEP.ZIP");  // the index as it was
      change.make(*this);
      EXPECT_EQ(files.FirstMatchSize(change.dosName), change.size);
    }
    std::filesystem::remove_all(scratch.path() + ".gone");
    std::filesystem::remove_all(scratch / "up");
    scratch.Write("up/keep.zip", "kk");
    scratch.Write("up/old.zip", "ooo");
  }
}

TEST_F(DirectoryIndexTest, AScanStoppedPartWayIsKeptNowhere) {
  for (int i = 0; i < 50; ++i) scratch.Write("up/f" + std::to_string(i), "x");
  LetTheDirectoryAge();
  files.SetScanCheck([] { throw std::runtime_error("stop"); });
  EXPECT_THROW(files.FirstMatchSize("C:\\UP\\KEEP.ZIP"), std::runtime_error);
  files.SetScanCheck([this] { ++scannedEntries; });
  EXPECT_EQ(files.FirstMatchSize("C:\\UP\\KEEP.ZIP"), 2);
  EXPECT_GT(scannedEntries, 50);
}

}  // namespace
}  // namespace quillbrook
