/*
 * Runs LinuxFileSystem on real files: look-ups and sizes by DOS name, opens and their DOS error
 * numbers, and sharing modes that turn into Linux locks. The base fixture puts a scratch directory
 * behind drive C, so a test writes through host paths and asks through DOS names. The sharing
 * tests derive from it and set opens made through the file layer against locks on the same file. A
 * lock lasts until its holder closes or ends, so the order of opens and closes matters there.
 */
#include "platform/files/files_linux.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/system/program_end.h"
#include "support/fake_environment.h"
#include "support/scratch_directory.h"

namespace quillbrook {
namespace {

using testing::FakeEnvironment;
using testing::ScratchDirectory;

class LinuxFilesTest : public ::testing::Test {
 protected:
  LinuxFilesTest() : files(environment) { environment.values["QUILLBROOK_DRIVE_C"] = scratch.path(); }

  ScratchDirectory scratch;
  FakeEnvironment environment;
  LinuxFileSystem files;
};

TEST_F(LinuxFilesTest, FileExistsForFilesOnly) {
  scratch.Write("BBS/PCEDOOR.DA1", "x");
  scratch.MakeDirectory("BBS/UPLOADS");
  EXPECT_TRUE(files.FileExists("C:\\BBS\\PCEDOOR.DA1"));
  EXPECT_TRUE(files.FileExists("c:\\bbs\\pcedoor.da1"));
  EXPECT_FALSE(files.FileExists("C:\\BBS\\UPLOADS"));
  EXPECT_FALSE(files.FileExists("C:\\BBS\\PCEDOOR.DA2"));
  EXPECT_FALSE(files.FileExists("C:\\NOWHERE\\PCEDOOR.DA1"));
  // PCEDOOR.DA1 would match this pattern, yet a wildcard left in the name gives false.
  EXPECT_FALSE(files.FileExists("C:\\BBS\\PCEDOOR.DA?"));
  EXPECT_FALSE(files.FileExists("C:\\BBS\\*.*"));
}

TEST_F(LinuxFilesTest, FileExistsLooksAtTheFirst79CharactersOnly) {
  std::string prefix = "C:\\";  // 3 characters
  std::string name(76, 'A');    // 79 in all
  scratch.Write(name, "x");
  EXPECT_TRUE(files.FileExists(prefix + name + "TAIL"));
  EXPECT_TRUE(files.FileExists(prefix + name + "*"));  // the wildcard is cut off
  // 75 letters make 78 characters, so nothing is cut and no such file exists.
  EXPECT_FALSE(files.FileExists(prefix + name.substr(1)));
}

TEST_F(LinuxFilesTest, FirstMatchSizeTakesTheFirstFileInByteOrder) {
  scratch.Write("up/b_second.zip", "22");
  scratch.Write("up/A_first.ZIP", "1");
  scratch.Write("up/c_third.zip", "333");
  // Comes before A_first.ZIP in byte order, so the searches also show that directories are passed
  // over.
  scratch.MakeDirectory("up/0_directory.zip");
  scratch.Write("up/README", "4444");
  EXPECT_EQ(files.FirstMatchSize("C:\\UP\\*.ZIP"), 1);
  EXPECT_EQ(files.FirstMatchSize("C:\\UP\\?_*.zip"), 1);
  EXPECT_EQ(files.FirstMatchSize("C:\\UP\\C*.*"), 3);
  EXPECT_EQ(files.FirstMatchSize("C:\\UP\\*"), 4);
  EXPECT_EQ(files.FirstMatchSize("C:\\UP\\b_second.zip"), 2);
  EXPECT_EQ(files.FirstMatchSize("C:\\UP\\B_SECOND.ZIP"), 2);
  EXPECT_EQ(files.FirstMatchSize("C:\\UP\\*.ARJ"), -1);
  EXPECT_EQ(files.FirstMatchSize("C:\\UP\\0_directory.zip"), -1);
  EXPECT_EQ(files.FirstMatchSize("C:\\UP\\MISSING.ZIP"), -1);
  EXPECT_EQ(files.FirstMatchSize("C:\\NOWHERE\\*.*"), -1);
}

// A leading part and a name are the name they make together, whatever the
// leading part ends in; the second look-up after each leading part uses
// what the first took apart.
TEST_F(LinuxFilesTest, FirstMatchSizeOfALeadingPartAndANameIsThatOfTheWholeName) {
  scratch.Write("up/a.zip", "1");
  // B (0x42) sorts before a (0x61), so "*.ZIP" in the table finds these 2 bytes and not a.zip.
  scratch.Write("up/B.ZIP", "22");
  scratch.Write("upx.zip", "333");
  scratch.Write("root.txt", "4444");
  scratch.MakeDirectory("up/sub");
  scratch.Write("cwd.txt", "55555");
  testing::CurrentDirectoryGuard inScratch(scratch.path());
  struct Case {
    const char* leading;
    const char* name;
    int32_t size;
  } cases[] = {
      {"C:\\UP\\", "A.ZIP", 1},      {"C:\\UP\\", "b.zip", 2},  {"c:/Up/", "a.zip", 1},
      {"C:\\UP", "X.ZIP", 3},          // no separator between: a name in C:'s directory
      {"C:", "ROOT.TXT", 4},            {"C:\\", "root.txt", 4},     {"", "CWD.TXT", 5},
      {"C:\\UP\\", "*.ZIP", 2},      {"C:\\UP\\", "SUB", -1},   {"C:\\UP\\", "", -1},
      {"C:\\UP\\", "..\\ROOT.TXT", 4}, {"C:\\UP\\", "GONE.ZIP", -1}, {"C:\\NOWHERE\\", "A.ZIP", -1},
  };
  for (const Case& c : cases) {
    std::string whole = std::string(c.leading) + c.name;
    SCOPED_TRACE(whole);
    EXPECT_EQ(files.FirstMatchSize(whole), c.size);
    EXPECT_EQ(files.FirstMatchSize(c.leading, c.name), c.size);
    EXPECT_EQ(files.FirstMatchSize(c.leading, c.name), c.size);
  }
}

TEST_F(LinuxFilesTest, FirstMatchSizeSaturatesAbove2GiB) {
  std::string big = scratch.Write("big.bin", "");
  // 3 times 2^30 is 3221225472, more than the 32-bit result can hold; the LL keeps the shift
  // itself from overflowing an int.
  ASSERT_EQ(truncate(big.c_str(), 3LL << 30), 0);  // sparse: no disk used
  EXPECT_EQ(files.FirstMatchSize("C:\\BIG.BIN"), 2147483647);
  EXPECT_EQ(files.FirstMatchSize("C:\\BIG.*"), 2147483647);
}

TEST_F(LinuxFilesTest, OpenReadsAndWritesThroughTheResolvedName) {
  scratch.Write("Data/Log.Dat", "abcdef");
  OpenResult opened = files.Open("C:\\DATA\\LOG.DAT", open_mode::kReadWrite | open_mode::kDenyWrite);
  ASSERT_TRUE(opened.file) << int(opened.dosError);
  File& file = *opened.file;
  EXPECT_EQ(file.Size(), 6);
  ASSERT_TRUE(file.Seek(4));
  const uint8_t more[] = {'X', 'Y', 'Z'};
  // Three bytes from offset 4 replace "ef" and add one, so the position and the new end are both
  // 7.
  EXPECT_EQ(file.Write(more, 3), 3);
  EXPECT_EQ(file.Position(), 7);
  ASSERT_TRUE(file.Seek(0));
  uint8_t buffer[16] = {};
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 7);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 7), "abcdXYZ");
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 0);
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(file.Read(buffer, 1), -1);
  EXPECT_EQ(file.LastError(), dos_error::kBadHandle);
  EXPECT_FALSE(file.Close());
}

TEST_F(LinuxFilesTest, FailedOpensGiveDosErrorNumbers) {
  scratch.Write("home/file", "x");
  scratch.MakeDirectory("home/dir");
  struct Case {
    const char* dosName;
    uint8_t mode;
    uint8_t dosError;
  };
  // A missing last component is a file not found; a missing or unusable directory before it is a
  // path not found. A directory is refused even for reading, though Linux lets a read-only open(2)
  // succeed on one.
  const Case cases[] = {
      {"C:\\HOME\\ABSENT", open_mode::kReadWrite, dos_error::kFileNotFound},
      {"C:\\NOWHERE\\FILE", open_mode::kReadWrite, dos_error::kPathNotFound},
      {"C:\\HOME\\FILE\\X", open_mode::kRead, dos_error::kPathNotFound},
      {"C:\\HOME\\DIR", open_mode::kRead, dos_error::kAccessDenied},
      {"C:\\HOME\\DIR", open_mode::kReadWrite, dos_error::kAccessDenied},
      {"C:\\HOME\\FILE", 0x07, 12},  // no such access code
  };
  for (const Case& c : cases) {
    OpenResult opened = files.Open(c.dosName, c.mode);
    EXPECT_FALSE(opened.file) << c.dosName;
    EXPECT_EQ(opened.dosError, c.dosError) << c.dosName;
  }
  // An open never creates the file.
  EXPECT_FALSE(files.FileExists("C:\\HOME\\ABSENT"));
}

// The open runs in a child that, when the tests run as root, first gives up
// root: only then does the write permission count.
TEST_F(LinuxFilesTest, ReadOnlyFileOpenedForWritingIsAccessDenied) {
  std::string path = scratch.Write("RDONLY.DAT", "x");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  // The child may run as another user, who needs search permission on the directory to reach the
  // file at all.
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first: once the user is no longer root, setgid would be refused.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
    OpenResult readWrite = files.Open("C:\\rdonly.dat", open_mode::kReadWrite);
    OpenResult readOnly = files.Open("C:\\rdonly.dat", open_mode::kRead);
    // The exit status carries the result to the parent: 99 means root could not be given up, 98
    // the open for writing succeeded, 97 the open for reading failed, and otherwise it is the DOS
    // error. Leaving by _exit keeps the child from running the rest of the test and the fixture's
    // clean-up.
    _exit(readWrite.file ? 98 : readOnly.file ? readWrite.dosError : 97);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), dos_error::kAccessDenied);
}

class ShareModeTest : public LinuxFilesTest {
 protected:
  ShareModeTest() { hostPath = scratch.Write("BRAMBLIX.DAT", std::string(26, 'r')); }

  // Every open asks for read and write access, so the sharing bits alone decide which lock is
  // taken.
  OpenResult OpenLog(uint8_t sharing) { return files.Open("C:\\bramblix.dat", open_mode::kReadWrite | sharing); }

  // A lock that another open file description holds, as another BBS tool's.
  int HoldLock(short type) {
    int fd = open(hostPath.c_str(), O_RDWR);
    // Zeroed start and length cover the whole file, and Linux wants l_pid to be 0 for these locks.
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    // The lock belongs to the open file description, so it stands against other opens in this same
    // process; closing the returned descriptor lets it go.
    EXPECT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);
    return fd;
  }

  std::string hostPath;
};

// Deny-write takes a read lock, which others can share; deny-read and deny-all take a write lock,
// which needs the file free of both kinds.
TEST_F(ShareModeTest, DenyWriteOpensShareAReadLock) {
  OpenResult first = OpenLog(open_mode::kDenyWrite);
  ASSERT_TRUE(first.file);
  OpenResult second = OpenLog(open_mode::kDenyWrite);
  EXPECT_TRUE(second.file) << "two readers at once";
  OpenResult exclusive = OpenLog(open_mode::kDenyAll);
  EXPECT_FALSE(exclusive.file);
  EXPECT_EQ(exclusive.dosError, dos_error::kAccessDenied);
  EXPECT_TRUE(OpenLog(open_mode::kDenyNone).file);
  EXPECT_TRUE(OpenLog(0x00).file);  // compatibility takes no lock

  // Destroying the file object gives up its lock just as Close does further down; the write lock
  // is granted only after both readers are gone.
  first.file.reset();
  EXPECT_FALSE(OpenLog(open_mode::kDenyRead).file) << "the second reader still holds its lock";
  second.file->Close();
  EXPECT_TRUE(OpenLog(open_mode::kDenyRead).file);
}

TEST_F(ShareModeTest, WriteLockOfAnotherDescriptionRefusesEveryLockingMode) {
  int writer = HoldLock(F_WRLCK);
  for (uint8_t sharing : {open_mode::kDenyWrite, open_mode::kDenyRead, open_mode::kDenyAll}) {
    OpenResult opened = OpenLog(sharing);
    EXPECT_FALSE(opened.file) << int(sharing);
    EXPECT_EQ(opened.dosError, dos_error::kAccessDenied);
  }
  EXPECT_TRUE(OpenLog(open_mode::kDenyNone).file);
  close(writer);
  EXPECT_TRUE(OpenLog(open_mode::kDenyWrite).file);
}

// A BBS tool that locks with flock(2): Linux keeps its lock apart from
// fcntl's, so the door's write lock takes a flock too and is refused by the
// tool's, as a sharing violation; and the tool cannot get its flock while
// the door holds the file. Readers take no flock.
TEST_F(ShareModeTest, AWriteLockIsAlsoAFlock) {
  const int tool = open(hostPath.c_str(), O_RDWR | O_CLOEXEC);
  // LOCK_NB makes a refusal come back at once instead of blocking the test.
  ASSERT_EQ(flock(tool, LOCK_EX | LOCK_NB), 0);
  for (uint8_t sharing : {open_mode::kDenyRead, open_mode::kDenyAll}) {
    OpenResult opened = OpenLog(sharing);
    EXPECT_FALSE(opened.file) << int(sharing);
    EXPECT_TRUE(opened.lockRefused) << int(sharing);
  }
  // The temporary result is destroyed at the end of this statement, so its read lock does not
  // linger to refuse the deny-all open below.
  EXPECT_TRUE(OpenLog(open_mode::kDenyWrite).file);
  close(tool);
  OpenResult door = OpenLog(open_mode::kDenyAll);
  ASSERT_TRUE(door.file);
  const int later = open(hostPath.c_str(), O_RDWR | O_CLOEXEC);
  EXPECT_NE(flock(later, LOCK_EX | LOCK_NB), 0);
  door.file->Close();
  EXPECT_EQ(flock(later, LOCK_EX | LOCK_NB), 0);
  close(later);
}

TEST_F(ShareModeTest, WriteLockOfAnotherProcessMakesTheOpenFail) {
  // The child reports over ready once it has tried the lock, and keeps it until a byte arrives
  // over release, so the open below runs while the lock is in place. Held in this process, a
  // classic lock would be lost as soon as any descriptor of the file was closed here.
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A classic process-owned lock, as a tool that knows nothing of OFD locks takes.
    int fd = open(hostPath.c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    char signal = fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
    (void)!write(ready[1], &signal, 1);
    (void)!read(release[0], &signal, 1);
    _exit(0);
  }
  char signal = 0;
  ASSERT_EQ(read(ready[0], &signal, 1), 1);
  ASSERT_EQ(signal, 'y');
  OpenResult opened = OpenLog(open_mode::kDenyWrite);
  EXPECT_FALSE(opened.file);
  EXPECT_EQ(opened.dosError, dos_error::kAccessDenied);
  (void)!write(release[1], "x", 1);
  int status = 0;
  // The kernel drops the lock when the child ends, so the last open must wait for that.
  waitpid(child, &status, 0);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
  EXPECT_TRUE(OpenLog(open_mode::kDenyWrite).file);
}

}  // namespace
}  // namespace quillbrook
