// The directory indexes behind names in another case: kept while the
// directory stays as it was, scanned again the moment it changes, so no
// look-up answers what a fresh scan would not.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/directory_index.h"
#include "platform/files/directory_watch_linux.h"
#include "platform/files/dos_wildcard.h"
#include "platform/system/ascii.h"
#include "platform/files/files_linux.h"
#include "support/fake_directory_watcher.h"
#include "support/fake_environment.h"
#include "support/scratch_directory.h"

namespace quillbrook {
namespace {

using testing::FakeEnvironment;
using testing::ScratchDirectory;
using testing::FakeDirectoryWatcher;

// The index against a plain set of names, through a long run of additions
// and removals of names that differ in case only: its table grows, removed
// names come back, and the removed ones are compacted away.
TEST(DirectoryIndex, AnswersAsAFreshScanOfTheNamesWouldThroughAddsAndRemoves) {
  std::vector<std::string> universe;
  for (int base = 0; base < 60; ++base) {
    for (const char* form : {"f%d.zip", "F%d.zip", "F%d.ZIP", "f%d.Zip"}) {
      char name[32];
      std::snprintf(name, sizeof name, form, base);
      universe.push_back(name);
    }
  }
  std::set<std::string> model;
  DirectoryIndex index;
  for (int i = 0; i < 40; i += 3) model.insert(universe[i]), index.Append(universe[i], DT_REG);
  index.Seal();
  std::vector<IndexedEntry> variants;
  auto check = [&](const std::string& probe) {
    std::vector<std::string> expected;
    for (const std::string& name : model) {
      if (EqualsIgnoringCase(name, probe)) expected.push_back(name);
    }
    index.CaseVariants(probe, variants);
    std::vector<std::string> got;
    for (const IndexedEntry& entry : variants) got.emplace_back(entry.name);
    ASSERT_EQ(got, expected) << probe;
    std::optional<IndexedEntry> found = index.Find(probe);
    std::string want = model.count(probe) ? probe : expected.empty() ? "<none>" : expected.front();
    ASSERT_EQ(found ? std::string(found->name) : "<none>", want) << probe;
  };
  std::mt19937 random(22);
  for (double addShare : {0.8, 0.15, 0.6}) {
    for (int step = 0; step < 1500; ++step) {
      const std::string& name = universe[random() % universe.size()];
      if (std::uniform_real_distribution<>(0, 1)(random) < addShare) {
        model.insert(name), index.Add(name, DT_REG);
      } else {
        model.erase(name), index.Remove(name);
      }
      check(name);
      check(universe[random() % universe.size()]);
    }
    ASSERT_EQ(index.Names(), model.size());
    for (const std::string& name : universe) check(name);
  }
}

void WriteFile(const std::string& path, const char* text) { std::ofstream(path) << text; }

// Whether the machine gives a watch for the directory.
bool InotifyWithinReach(const std::string& directory) {
  InotifyDirectoryWatcher probe;
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool watchable = probe.Watch(fd).has_value();
  close(fd);
  return watchable;
}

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
  FakeEnvironment environment;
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

// A directory whose watch the machine gives follows its changes from their
// notices: after the first scan, none of them reads the directory again.
TEST_F(DirectoryIndexTest, AWatchedDirectoryFollowsItsChangesWithoutScanningAgain) {
  if (!InotifyWithinReach(scratch.path())) GTEST_SKIP() << "inotify is out of reach here";
  EXPECT_EQ(files.FirstMatchSize("C:\\UP\\KEEP.ZIP"), 2);
  int afterFirst = scannedEntries;
  const Change changes[] = {
      {"created", [](auto& t) { WriteFile(t.Up("new.zip"), "nnnn"); }, "C:\\UP\\NEW.ZIP", 4},
      {"removed", [](auto& t) { unlink(t.Up("old.zip").c_str()); }, "C:\\UP\\OLD.ZIP", -1},
      {"renamed", [](auto& t) { rename(t.Up("new.zip").c_str(), t.Up("moved.zip").c_str()); },
       "C:\\UP\\MOVED.ZIP", 4},
      {"other case created", [](auto& t) { WriteFile(t.Up("Moved.zip"), "m"); }, "C:\\UP\\MOVED.ZIP", 1},
      {"other case removed", [](auto& t) { unlink(t.Up("Moved.zip").c_str()); }, "C:\\UP\\MOVED.ZIP", 4},
      {"directory made", [](auto& t) { std::filesystem::create_directory(t.Up("Sub.zip")); }, "C:\\UP\\SUB.ZIP", -1},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.make(*this);
    EXPECT_EQ(files.FirstMatchSize(change.dosName), change.size);
  }
  EXPECT_EQ(scannedEntries, afterFirst);
}

// A watched directory moved away is another directory at its path at once
// (its own notice says so); one whose parent was moved, so that the path
// leads elsewhere with no notice for it, once the path's next check is due.
TEST_F(DirectoryIndexTest, AWatchedDirectoryReplacedAtItsPathIsSeenAsAnother) {
  if (!InotifyWithinReach(scratch.path())) GTEST_SKIP() << "inotify is out of reach here";
  const struct {
    const char* what;
    std::string moved;  // what is renamed away: "up" itself, or its parent
    bool waitForTheCheck;
  } cases[] = {{"the directory moved away", scratch / "up", false}, {"its parent moved away", scratch.path(), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(files.FirstMatchSize("C:\\UP\\KEEP.ZIP"), 2);
    ASSERT_EQ(rename(c.moved.c_str(), (c.moved + ".old").c_str()), 0);
    scratch.Write("up/fresh.zip", "fffff");
    scratch.Write("up/keep.zip", "kk");
    if (c.waitForTheCheck) {
      std::this_thread::sleep_for(std::chrono::nanoseconds(2 * DirectoryIndexCache::kWatchedPathCheckNs));
    }
    EXPECT_EQ(files.FirstMatchSize("C:\\UP\\FRESH.ZIP"), 5);
    std::filesystem::remove_all(c.moved + ".old");
  }
}

// In the tally's run of look-ups a watched directory's notices may be taken
// a millisecond late, never later: a file made with a notice for it is
// found once that time is up.
TEST_F(DirectoryIndexTest, InTheTallysLookUpsANoticeCountsWithinAMillisecond) {
  FakeDirectoryWatcher watcher;
  LinuxFileSystem watched(environment, watcher);
  LetTheDirectoryAge();
  ASSERT_EQ(watched.FirstMatchSize("C:\\UP\\KEEP.ZIP"), 2);
  watched.LookUpsBegin();
  ASSERT_EQ(watched.FirstMatchSize("C:\\UP\\KEEP.ZIP"), 2);
  WriteFile(Up("new.zip"), "nnnn");
  watcher.queued.push_back(DirectoryNotice{DirectoryNotice::Kind::kAdded, watcher.watches.back(), "new.zip", false});
  std::this_thread::sleep_for(std::chrono::nanoseconds(2 * DirectoryIndexCache::kNoticeLagNs));
  EXPECT_EQ(watched.FirstMatchSize("C:\\UP\\NEW.ZIP"), 4);
  EXPECT_TRUE(watcher.queued.empty());
}

// Without watches (inotify's limits reached), a directory that keeps
// changing is read again at most every 100 ms after the scan for its first
// change, and shows the last change once that time is up.
TEST_F(DirectoryIndexTest, WithoutWatchesABusyDirectoryIsScannedAgainAtMostEvery100Ms) {
  FakeDirectoryWatcher refusing;
  refusing.refuse = true;
  LinuxFileSystem unwatched(environment, refusing);
  int scans = 0;
  unwatched.SetScanCheck([&] { ++scans; });
  LetTheDirectoryAge();
  ASSERT_EQ(unwatched.FirstMatchSize("C:\\UP\\KEEP.ZIP"), 2);
  WriteFile(Up("first.zip"), "f");
  EXPECT_EQ(unwatched.FirstMatchSize("C:\\UP\\FIRST.ZIP"), 1);  // the first change is seen at once
  scans = 0;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 40; ++i) {
    WriteFile(Up(("busy" + std::to_string(i)).c_str()), "b");
    unwatched.FirstMatchSize("C:\\UP\\BUSY" + std::to_string(i));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  auto elapsed = std::chrono::steady_clock::now() - start;
  int allowedScans = 1 + static_cast<int>(elapsed / DirectoryIndexCache::kBusyRescan);
  // A scan reads at most the 3 files and the 40 busy ones.
  EXPECT_LE(scans, allowedScans * 43);
  std::this_thread::sleep_for(DirectoryIndexCache::kBusyRescan);
  EXPECT_EQ(unwatched.FirstMatchSize("C:\\UP\\BUSY39"), 1);
}

// Notices the machine dropped leave no watch to trust: the next look-up of
// each watched directory reads it again.
TEST_F(DirectoryIndexTest, LostNoticesMakeAWatchedDirectoryScanAgain) {
  FakeDirectoryWatcher watcher;
  LinuxFileSystem watched(environment, watcher);
  LetTheDirectoryAge();
  ASSERT_EQ(watched.FirstMatchSize("C:\\UP\\KEEP.ZIP"), 2);
  size_t watches = watcher.watches.size();  // the drive's directory and "up"
  WriteFile(Up("new.zip"), "nnn");
  watcher.queued.push_back(DirectoryNotice{DirectoryNotice::Kind::kNoticesLost, -1, "", false});
  EXPECT_EQ(watched.FirstMatchSize("C:\\UP\\NEW.ZIP"), 3);
  // "up" is read again under a new watch; the unchanged drive's directory
  // keeps its index.
  EXPECT_EQ(watcher.watches.size(), watches + 1);
  EXPECT_EQ(watcher.unwatched.size(), 1u);
}

// Once the look-ups are done, the watches end all at once (none of them one
// by one), no new directory gets one, and the indexes kept follow their
// directories by their times, as those without a watch do: a change that no
// notice tells of is still seen.
TEST_F(DirectoryIndexTest, AfterTheLookUpsTheWatchesEndAndTheIndexesGoByTheTimes) {
  FakeDirectoryWatcher watcher;
  LinuxFileSystem watched(environment, watcher);
  scratch.Write("other/file.zip", "f");
  LetTheDirectoryAge();
  ASSERT_EQ(watched.FirstMatchSize("C:\\UP\\KEEP.ZIP"), 2);
  const size_t watches = watcher.watches.size();
  ASSERT_GT(watches, 0u);
  watched.LookUpsDone();
  EXPECT_TRUE(watcher.ended);
  EXPECT_TRUE(watcher.unwatched.empty());
  LetTheDirectoryAge();
  WriteFile(Up("new.zip"), "nnnn");  // no notice comes for it
  EXPECT_EQ(watched.FirstMatchSize("C:\\UP\\NEW.ZIP"), 4);
  EXPECT_EQ(watched.FirstMatchSize("C:\\OTHER\\FILE.ZIP"), 1);
  EXPECT_EQ(watcher.watches.size(), watches);
}

}  // namespace
}  // namespace quillbrook
