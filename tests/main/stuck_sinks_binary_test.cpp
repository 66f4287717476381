// Sinks that nobody drains, on the door binary with the real clock:
// standard error a full pipe nobody reads, the call log a FIFO without a
// reader, the system log with a full queue. None of them holds the call:
// the caller gets the report at once, a key ends the call, and SIGHUP and
// SIGTERM end it within a second with the minutes written back once.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "support/caller_end.h"
#include "support/pty_pair.h"
#include "support/remote_call_home.h"
#include "support/system_log_tap.h"
#include "support/test_text.h"
#include "support/write_counter.h"

namespace quillbrook {
namespace {

using Steady = std::chrono::steady_clock;

class StuckSinksTest : public testing::RemoteCallHome {
 protected:
  std::string ErrorPath() const { return home / "stderr.txt"; }

  // Three calls with the sink stuck as `stick` leaves it, ended by a key,
  // SIGHUP and SIGTERM. `errorLine`: what standard error (a file) says of
  // the sink, once in each call; nullptr where standard error is the sink.
  void ExpectEveryEndingAsEver(const std::function<void(testing::DoorStart&)>& stick, const char* errorLine) {
    const struct {
      const char* name;
      int signal;  // 0: the caller's key
      int exitCode;
    } endings[] = {{"a key", 0, 0}, {"SIGHUP", SIGHUP, 99}, {"SIGTERM", SIGTERM, 0}};
    for (const auto& ending : endings) {
      SCOPED_TRACE(ending.name);
      testing::PtyPair pty = testing::OpenPtyPair();
      environment["QUILLBROOK_COM1"] = pty.slaveName;
      WriteDropFile();
      testing::DoorStart start = Start();
      if (errorLine) start.standardError = open(ErrorPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      stick(start);
      const Steady::time_point started = Steady::now();
      testing::DoorProcess door(start);
      testing::CallerEnd caller(pty.master);
      ASSERT_TRUE(caller.ReadUntil("Press a key...")) << caller.received << door.output;
      EXPECT_LT(Steady::now() - started, std::chrono::seconds(2));
      testing::WriteCounter writes(home / "BBS/PCEDOOR.DA1");
      const Steady::time_point ended = Steady::now();
      if (ending.signal == 0) {
        caller.Send("x");
      } else {
        door.Signal(ending.signal);
      }
      EXPECT_EQ(door.Wait(5000), ending.exitCode) << door.output;
      if (ending.signal != 0) {
        EXPECT_LT(Steady::now() - ended, std::chrono::seconds(1));
      }
      EXPECT_EQ(writes.Writes(), 1);
      ExpectMinutesWrittenBack();
      if (!errorLine) continue;
      close(start.standardError);
      const std::string errors = testing::ReadFileBytes(ErrorPath());
      EXPECT_EQ(testing::CountOf(errors, "\n"), 1u) << errors;
      EXPECT_NE(errors.find(errorLine), std::string::npos) << errors;
    }
  }
};

// A BBS that keeps the door's standard error in a pipe and stopped reading
// it; the door has something to say before the caller's first byte (its
// call log cannot be written).
TEST_F(StuckSinksTest, AFullStandardErrorPipeNobodyReads) {
  int error[2];
  ASSERT_EQ(pipe2(error, O_CLOEXEC | O_NONBLOCK), 0);
  ASSERT_GT(fcntl(error[1], F_SETPIPE_SZ, 4096), 0);
  const std::string fill(4096, 'x');
  while (write(error[1], fill.data(), fill.size()) > 0) {
  }
  fcntl(error[1], F_SETFL, 0);  // the BBS's end, as a BBS leaves it: blocking
  environment["QUILLBROOK_LOG"] = home / "gone/calls.log";
  ExpectEveryEndingAsEver([&](testing::DoorStart& start) { start.standardError = error[1]; }, nullptr);
  close(error[0]);
  close(error[1]);
}

// A FIFO is no log: opened without waiting, it is refused, also while
// nobody reads it.
TEST_F(StuckSinksTest, ACallLogThatIsAFifoWithoutAReader) {
  const std::string fifo = home / "calls.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  environment["QUILLBROOK_LOG"] = fifo;
  ExpectEveryEndingAsEver([](testing::DoorStart&) {},
                          "the call log cannot be written, the call goes on without it: ");
  ASSERT_NE(testing::ReadFileBytes(ErrorPath()).find(fifo + " is a FIFO or pipe, not a regular file"),
            std::string::npos);
}

TEST_F(StuckSinksTest, ASystemLogWithAFullQueue) {
  testing::SystemLogTap systemLog(home / "log.socket");
  if (!systemLog.Unavailable().empty()) GTEST_SKIP() << systemLog.Unavailable();
  ASSERT_TRUE(systemLog.Stall());
  environment["QUILLBROOK_LOG"] = "syslog";
  ExpectEveryEndingAsEver([&](testing::DoorStart& start) { systemLog.Route(start); },
                          "did not take a message in time: its queue is full");
}

}  // namespace
}  // namespace quillbrook
