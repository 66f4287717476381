// The door binary's write-back at its end, on real files, with another
// program holding the drop file under a real lock (an OFD lock, as the door
// takes its own, or a flock) or changing it during the call, or under a
// file-size limit. The call is remote on a
// pty and ends at the closing pause.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "support/caller_end.h"
#include "support/door_process.h"
#include "support/pty_pair.h"
#include "support/remote_call_home.h"
#include "support/test_text.h"

namespace quillbrook {
namespace {

// Another program reading the drop file: it holds a read lock, which the
// door's write-back (deny read and write) cannot get past.
class OtherProgramsLock {
 public:
  explicit OtherProgramsLock(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_CLOEXEC)) {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    held_ = fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &lock) == 0;
  }
  ~OtherProgramsLock() { Release(); }
  bool Held() const { return held_; }
  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    held_ = false;
  }

 private:
  int fd_;
  bool held_ = false;
};

// Counts the opens of one file (inotify), so that the test knows when the
// door tries it again. The closes are watched too: inotify merges like
// events that follow each other unread, and an open and a close differ.
class OpenCounter {
 public:
  explicit OpenCounter(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE);
  }
  ~OpenCounter() { close(fd_); }
  OpenCounter(const OpenCounter&) = delete;
  OpenCounter& operator=(const OpenCounter&) = delete;

  int Opens() {
    char buffer[4096];
    for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < got;) {
        auto* event = reinterpret_cast<inotify_event*>(buffer + at);
        opens_ += (event->mask & IN_OPEN) != 0;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return opens_;
  }
  bool WaitForOpens(int count, int timeoutMs = 10000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Opens() < count) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      pollfd p{fd_, POLLIN, 0};
      poll(&p, 1, 20);
    }
    return true;
  }

 private:
  int fd_;
  int opens_ = 0;
};

// The 21 attempts at once, then the first after a pause: the door waits.
constexpr int kOpensOnceWaiting = 22;

class WriteBackBinaryTest : public testing::RemoteCallHome {
 protected:
  WriteBackBinaryTest() {
    environment["QUILLBROOK_COM1"] = pty.slaveName;
    errorPath = home / "door-stderr";
  }
  ~WriteBackBinaryTest() override { close(pty.master); }

  std::string DropPath() const { return home / "BBS/PCEDOOR.DA1"; }
  // The door at its closing pause, its standard error into a file.
  std::unique_ptr<testing::DoorProcess> StartAtThePause() {
    testing::DoorStart start = Start();
    int errorFd = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    start.standardError = errorFd;
    auto door = std::make_unique<testing::DoorProcess>(start);
    close(errorFd);
    EXPECT_TRUE(caller.ReadUntil("Press a key...")) << caller.received << door->output;
    return door;
  }
  // The minutes on disk are made 0 once the door has read them: only its
  // write-back can put them back.
  void ZeroMinutesOnDisk() {
    drop.SetInteger(drop_field::kMinutesLeft, 0);
    WriteDropFile();
  }
  // Up to the minutes' first digit: 45, or 44 when the run straddled a minute.
  std::string NotWrittenBackLine() const {
    return "The drop file C:\\BBS\\PCEDOOR.DA1 (" + DropPath() +
           ") was not written back: another program holds it locked. Not saved: minutes left 4";
  }

  void ExpectSigtermEndsTheWait(testing::DoorProcess& door, const std::function<void()>& endTheCall,
                                int exitCode) {
    OtherProgramsLock reader(DropPath());
    ASSERT_TRUE(reader.Held());
    OpenCounter opens(DropPath());
    endTheCall();
    ASSERT_TRUE(opens.WaitForOpens(kOpensOnceWaiting)) << opens.Opens();
    door.Signal(SIGTERM);
    EXPECT_EQ(door.Wait(), exitCode) << door.output;
    // Waiting its 2 s out, it would have opened the file about 60 times.
    EXPECT_LE(opens.Opens(), kOpensOnceWaiting + 6);
    EXPECT_NE(testing::ReadFileBytes(errorPath).find(NotWrittenBackLine()), std::string::npos);
  }

  testing::PtyPair pty = testing::OpenPtyPair();
  testing::CallerEnd caller{dup(pty.master)};
  std::string errorPath;
};

TEST_F(WriteBackBinaryTest, LockReleasedWithinTwoSecondsStillGetsTheMinutes) {
  auto door = StartAtThePause();
  ZeroMinutesOnDisk();
  OtherProgramsLock reader(DropPath());
  ASSERT_TRUE(reader.Held());
  OpenCounter opens(DropPath());
  caller.Send("x");
  ASSERT_TRUE(opens.WaitForOpens(kOpensOnceWaiting)) << opens.Opens();
  reader.Release();
  EXPECT_EQ(door->Wait(), 0) << door->output;
  ExpectMinutesWrittenBack();
  EXPECT_EQ(testing::ReadFileBytes(errorPath), "");
}

TEST_F(WriteBackBinaryTest, LockHeldThroughoutIsToldOnStandardErrorAndTheScreen) {
  auto door = StartAtThePause();
  ZeroMinutesOnDisk();
  OtherProgramsLock reader(DropPath());
  ASSERT_TRUE(reader.Held());
  caller.Send("x");
  EXPECT_EQ(door->Wait(), 0) << door->output;
  EXPECT_EQ(DropFileOnDisk().Integer(drop_field::kMinutesLeft), 0);
  const std::string error = testing::ReadFileBytes(errorPath);
  EXPECT_EQ(error.find("quillbrook: " + NotWrittenBackLine()), 0u) << error;
  EXPECT_NE(testing::ReadableOutput(door->output).find(NotWrittenBackLine()), std::string::npos) << door->output;
}

// The BBS's SIGTERM ends the wait for the lock at once, whether it comes
// after a call that ended by itself or after the BBS's SIGHUP: the door
// stops trying, tells what it did not write, and ends as decided first.
TEST_F(WriteBackBinaryTest, SignalDuringTheWaitForTheLockEndsItAtOnce) {
  auto door = StartAtThePause();
  ExpectSigtermEndsTheWait(*door, [&] { caller.Send("x"); }, 0);
}

TEST_F(WriteBackBinaryTest, SignalDuringTheWaitForTheLockEndsItAtOnceAfterAHangUp) {
  auto door = StartAtThePause();
  ExpectSigtermEndsTheWait(*door, [&] { door->Signal(SIGHUP); }, 99);
}

// What the BBS or the sysop changed in either file during the call stays;
// the door's minutes go in beside it.
TEST_F(WriteBackBinaryTest, FieldsChangedOnDiskDuringTheCallSurviveTheExit) {
  auto door = StartAtThePause();
  drop.SetText(drop_field::kUserName, "RENAMED BY THE BBS");
  drop.SetWord(drop_field::kTimesCalled, 43);
  drop.SetByte(1500, 0x5A);  // a byte no field names
  ZeroMinutesOnDisk();
  SystemConfigRecord config = bbs_home::SampleSystemConfig();
  config.SetText(config_field::kBoardName, "Renamed Board");
  bbs_home::WriteRecords(home / "BBS/EXPRESS.CF1", std::vector{config});
  caller.Send("x");
  EXPECT_EQ(door->Wait(), 0) << door->output;
  ExpectMinutesWrittenBack();
  DropFileRecord onDisk = DropFileOnDisk();
  onDisk.SetInteger(drop_field::kMinutesLeft, 0);
  EXPECT_EQ(onDisk.bytes, drop.bytes);
  EXPECT_EQ(testing::ReadFileBytes(home / "BBS/EXPRESS.CF1"), bbs_home::Concatenated(std::vector{config}));
}

// A BBS program that locks the drop file with flock(2), which Linux keeps
// apart from the door's fcntl lock, reads it, and writes its change back
// while the door ends: the door waits for it as for an fcntl lock, then puts
// its minutes into what that program wrote.
TEST_F(WriteBackBinaryTest, AProgramLockingWithFlockIsWaitedForAndBothChangesStay) {
  auto door = StartAtThePause();
  ZeroMinutesOnDisk();
  const int bbs = open(DropPath().c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(bbs, 0);
  ASSERT_EQ(flock(bbs, LOCK_EX | LOCK_NB), 0);
  DropFileRecord read;
  ASSERT_EQ(pread(bbs, read.bytes.data(), DropFileRecord::kSize, 0), static_cast<ssize_t>(DropFileRecord::kSize));
  OpenCounter opens(DropPath());
  caller.Send("x");
  ASSERT_TRUE(opens.WaitForOpens(kOpensOnceWaiting)) << "the door did not wait for the flock: " << opens.Opens();
  read.SetWord(drop_field::kTimesCalled, 43);
  ASSERT_EQ(pwrite(bbs, read.bytes.data(), DropFileRecord::kSize, 0), static_cast<ssize_t>(DropFileRecord::kSize));
  close(bbs);
  EXPECT_EQ(door->Wait(), 0) << door->output;
  ExpectMinutesWrittenBack();
  EXPECT_EQ(DropFileOnDisk().Word(drop_field::kTimesCalled), 43);
  EXPECT_EQ(testing::ReadFileBytes(errorPath), "");
}

// A BBS that keeps its doors below a file-size limit (RLIMIT_FSIZE): a
// write past it fails as a full disk does, the door is not killed by
// SIGXFSZ and ends as it would have. Only the door's own fields are
// written, so a limit above them costs nothing.
TEST_F(WriteBackBinaryTest, UnderAFileSizeLimitOnlyAWritePastItFails) {
  static_assert(drop_field::kMinutesLeft > 1024 && drop_field::kMinutesLeft + 2 < 1400);
  for (long long limit : {1024LL, 1400LL}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    drop.SetInteger(drop_field::kMinutesLeft, 45);
    WriteDropFile();
    testing::PtyPair line = testing::OpenPtyPair();
    testing::CallerEnd lineCaller(line.master);
    environment["QUILLBROOK_COM1"] = line.slaveName;
    testing::DoorStart start = Start();
    start.fileSizeLimit = limit;
    start.standardError = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    testing::DoorProcess door(start);
    close(start.standardError);
    ASSERT_TRUE(lineCaller.ReadUntil("Press a key...")) << lineCaller.received << door.output;
    ZeroMinutesOnDisk();
    lineCaller.Send("x");
    EXPECT_EQ(door.Wait(), 0) << "not the exit code of a normal end (a signal is -1)";
    const std::string error = testing::ReadFileBytes(errorPath);
    DropFileRecord onDisk = DropFileOnDisk();
    EXPECT_EQ(std::filesystem::file_size(DropPath()), DropFileRecord::kSize);
    if (limit < static_cast<long long>(drop_field::kMinutesLeft)) {
      EXPECT_EQ(error.find("quillbrook: The drop file C:\\BBS\\PCEDOOR.DA1 (" + DropPath() +
                           ") was not written back: DOS error 101 (Disk write error). Not saved: minutes left 4"),
                0u)
          << error;
      EXPECT_EQ(onDisk.bytes, drop.bytes);  // nothing of the record changed
    } else {
      EXPECT_EQ(error, "");
      ExpectMinutesWrittenBack();
    }
  }
}

}  // namespace
}  // namespace quillbrook
