// A record read in one go (open, lock, positioned read, close on a bare
// descriptor) answers as the same read made through Open and a File does,
// whatever lies at the name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "platform/files/files_linux.h"
#include "platform/system/program_end.h"
#include "support/fake_environment.h"
#include "support/scratch_directory.h"

namespace quillbrook {
namespace {

// The tests run LinuxFileSystem against real files in a scratch directory that a fake environment
// names as drive C, so that C:\CONFER.CFG is looked up there. A table of disk layouts is read
// twice per case, by the class's own ReadRecord and by the base class's, and results and buffers
// must match. Two further tests look at what one object leaves behind between calls: the sharing
// lock and the path it found. The drive is set before the file system is built.
constexpr uint8_t kDenyWrite = open_mode::kReadWrite | open_mode::kDenyWrite;
constexpr size_t kEntry = 718;

struct Case {
  const char* what;
  std::function<void(testing::ScratchDirectory&)> make;
  const char* name;
  uint8_t mode;
  uint64_t offset;
  RecordRead expected;
};

// Entry i is filled with one letter, 'a' + i, so the first byte read tells which entry the offset
// reached.
std::string Entries(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += std::string(kEntry, static_cast<char>('a' + i));
  return bytes;
}

TEST(RecordRead, AnswersAsOpenSeekReadAndCloseDo) {
  const auto twoEntries = [](testing::ScratchDirectory& home) { home.Write("CONFER.CFG", Entries(2)); };
  // Two entries make 1436 bytes, so a read at 1000 gets the 436 that are left and one at 3590 gets
  // none; both still count as opened and not failed.
  const Case cases[] = {
      {"the second entry", twoEntries, "C:\\CONFER.CFG", kDenyWrite, kEntry, {true, false, 0, kEntry}},
      {"part of an entry at the end", twoEntries, "C:\\CONFER.CFG", kDenyWrite, 1000, {true, false, 0, 436}},
      {"past the end", twoEntries, "C:\\CONFER.CFG", kDenyWrite, 5 * kEntry, {true, false, 0, 0}},
      {"the name in another case on disk", [](auto& home) { home.Write("confer.cfg", Entries(1)); },
       "C:\\CONFER.CFG", kDenyWrite, 0, {true, false, 0, kEntry}},
      {"no such file", [](auto&) {}, "C:\\CONFER.CFG", kDenyWrite, 0, {false, false, dos_error::kFileNotFound, 0}},
      {"no such directory", [](auto&) {}, "C:\\NONE\\CONFER.CFG", kDenyWrite, 0,
       {false, false, dos_error::kPathNotFound, 0}},
      {"a FIFO, read and write", [](auto& home) { mkfifo((home / "CONFER.CFG").c_str(), 0644); }, "C:\\CONFER.CFG",
       kDenyWrite, 0, {false, false, dos_error::kAccessDenied, 0}},
      {"a FIFO, read only", [](auto& home) { mkfifo((home / "CONFER.CFG").c_str(), 0644); }, "C:\\CONFER.CFG",
       open_mode::kRead, 0, {false, false, dos_error::kAccessDenied, 0}},
      {"a directory", [](auto& home) { home.MakeDirectory("CONFER.CFG"); }, "C:\\CONFER.CFG", kDenyWrite, 0,
       {false, false, dos_error::kAccessDenied, 0}},
      {"an unknown sharing mode", twoEntries, "C:\\CONFER.CFG", 0x72, 0, {false, false, 12, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchDirectory home;
    testing::FakeEnvironment environment;
    environment.values["QUILLBROOK_DRIVE_C"] = home.path();
    c.make(home);
    LinuxFileSystem files(environment);
    std::array<uint8_t, kEntry> direct{}, throughFile{};
    const RecordRead read = files.ReadRecord(c.name, c.mode, c.offset, direct.data(), direct.size());
    // The qualified name calls the base class's version directly, past the one a plain call
    // reaches.
    const RecordRead viaOpen = files.FileSystem::ReadRecord(c.name, c.mode, c.offset, throughFile.data(), kEntry);
    // Both answers are held to the expected one, so two ways of reading that agree on a wrong
    // answer fail too.
    for (const RecordRead& r : {read, viaOpen}) {
      EXPECT_EQ(r.opened, c.expected.opened);
      EXPECT_EQ(r.failed, c.expected.failed);
      EXPECT_EQ(r.dosError, c.expected.dosError);
      EXPECT_EQ(r.bytes, c.expected.bytes);
    }
    // Both buffers start zeroed and are compared whole, so after a short read of 436 bytes the
    // other 282 must agree as well.
    EXPECT_EQ(direct, throughFile);
    if (c.expected.bytes > 0) {
      EXPECT_EQ(direct[0], c.offset < kEntry ? 'a' : 'b');
    }
  }
}

// The sharing lock is taken, and held only for the read: a write lock of
// another program refuses it, and it is gone once the read is done.
TEST(RecordRead, TakesTheSharingLockForTheReadAlone) {
  testing::ScratchDirectory home;
  testing::FakeEnvironment environment;
  environment.values["QUILLBROOK_DRIVE_C"] = home.path();
  const std::string path = home.Write("CONFER.CFG", Entries(1));
  LinuxFileSystem files(environment);
  std::array<uint8_t, kEntry> entry{};
  const int other = open(path.c_str(), O_RDWR);
  // The braces zero the start, length and pid: a length of 0 reaches to the end of the file
  // however it grows, and the F_OFD commands require a pid of 0.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // This kind of lock belongs to the open file description and not to the process, so it can stand
  // in for another program although the read below runs in the same process.
  ASSERT_EQ(fcntl(other, F_OFD_SETLK, &lock), 0);
  const RecordRead refused = files.ReadRecord("C:\\CONFER.CFG", kDenyWrite, 0, entry.data(), kEntry);
  EXPECT_FALSE(refused.opened);
  EXPECT_EQ(refused.dosError, dos_error::kAccessDenied);
  lock.l_type = F_UNLCK;
  ASSERT_EQ(fcntl(other, F_OFD_SETLK, &lock), 0);
  EXPECT_TRUE(files.ReadRecord("C:\\CONFER.CFG", kDenyWrite, 0, entry.data(), kEntry).opened);
  lock.l_type = F_WRLCK;
  // F_OFD_SETLK does not wait: had the read kept even a shared lock, this would return -1 at once.
  EXPECT_EQ(fcntl(other, F_OFD_SETLK, &lock), 0) << "the read left its lock behind";
  close(other);
}

// The host path kept from one read to the next follows the disk: a file
// renamed to another case, and back, is found at every read.
TEST(RecordRead, FindsTheFileAgainAfterItsCaseChanged) {
  testing::ScratchDirectory home;
  testing::FakeEnvironment environment;
  environment.values["QUILLBROOK_DRIVE_C"] = home.path();
  const std::string upper = home.Write("CONFER.CFG", Entries(1)), lower = home / "confer.cfg";
  // One object serves all four reads, so a path kept from the read before is out of date after
  // each rename.
  LinuxFileSystem files(environment);
  std::array<uint8_t, kEntry> entry{};
  for (const auto& [from, to] : {std::pair{upper, lower}, std::pair{lower, upper}, std::pair{upper, lower}}) {
    EXPECT_EQ(files.ReadRecord("C:\\CONFER.CFG", kDenyWrite, 0, entry.data(), kEntry).bytes, kEntry) << from;
    ASSERT_EQ(rename(from.c_str(), to.c_str()), 0);
  }
  EXPECT_EQ(files.ReadRecord("C:\\CONFER.CFG", kDenyWrite, 0, entry.data(), kEntry).bytes, kEntry);
}

}  // namespace
}  // namespace quillbrook
