// The door binary at its closing pause, on a pty, with uploads gone from
// their directories so that the tally looks them up through the
// directories' indexes (watched where the machine can): by the time the
// caller reads the report the door holds no directory watch, so that a key,
// the caller's hang-up or the BBS's SIGHUP ends it with nothing to take
// down but the write-back.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/caller_end.h"
#include "support/pty_pair.h"
#include "support/remote_call_home.h"
#include "support/within.h"

namespace quillbrook {
namespace {

// How many of the process's descriptors are inotify instances.
int InotifyDescriptors(pid_t pid) {
  const std::string directory = "/proc/" + std::to_string(pid) + "/fd";
  DIR* fds = opendir(directory.c_str());
  if (fds == nullptr) return -1;
  int count = 0;
  while (dirent* entry = readdir(fds)) {
    char target[256] = {};
    if (readlink((directory + "/" + entry->d_name).c_str(), target, sizeof target - 1) > 0 &&
        std::string(target) == "anon_inode:inotify") {
      ++count;
    }
  }
  closedir(fds);
  return count;
}

class PauseHoldsNothingTest : public testing::RemoteCallHome {
 protected:
  PauseHoldsNothingTest() {
    std::vector<UploadLogRecord> log;
    for (const char* name : {"NEW.ZIP", "GONE1.ZIP", "GONE2.ZIP"}) {
      log.push_back(bbs_home::MakeUpload(bbs_home::DateDaysBack(0), 1, name));
    }
    Log(log);
  }
};

TEST_F(PauseHoldsNothingTest, NoDirectoryWatchIsLeftAtThePause) {
  enum class End { kKey, kHangUp, kSignal };
  const struct {
    const char* name;
    End end;
    int exitCode;
  } cases[] = {{"a key", End::kKey, 0}, {"the caller's hang-up", End::kHangUp, 99}, {"SIGHUP", End::kSignal, 99}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteDropFile();
    testing::PtyPair pty = testing::OpenPtyPair();
    environment["QUILLBROOK_COM1"] = pty.slaveName;
    testing::DoorProcess door(Start());
    testing::CallerEnd caller(pty.master);
    ASSERT_TRUE(caller.ReadUntil("Press a key...", 10000)) << caller.received;
    EXPECT_TRUE(testing::Within(5000, [&] { return InotifyDescriptors(door.Pid()) == 0; }))
        << InotifyDescriptors(door.Pid()) << " inotify descriptors at the pause";
    switch (c.end) {
      case End::kKey: caller.Send("x"); break;
      case End::kHangUp: caller.Close(); break;
      case End::kSignal: door.Signal(SIGHUP); break;
    }
    EXPECT_EQ(door.Wait(10000), c.exitCode);
    ExpectMinutesWrittenBack();
  }
}

}  // namespace
}  // namespace quillbrook
