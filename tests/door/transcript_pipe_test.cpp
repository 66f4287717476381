// The door binary with its transcript going into a small pipe that a BBS
// reads late, or not at all, while a caller on a pty reaches the pause: what
// is held goes out as soon as the pipe takes it, and a transcript that had
// to be cut ends with its marker line.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

#include "platform/screen/transcript_presenter.h"
#include "support/caller_end.h"
#include "support/pty_pair.h"
#include "support/remote_call_home.h"
#include "support/std_regex.h"

namespace quillbrook {
namespace {

using Steady = std::chrono::steady_clock;

constexpr size_t kHeaderSize = 100 * 1024;  // more than the pipe and the hold together

// The reading end of the transcript's pipe.
class TranscriptReader {
 public:
  explicit TranscriptReader(int fd) : fd_(fd) {}
  ~TranscriptReader() { close(fd_); }
  // Reads until the text holds `part`, the pipe ends or the time is up.
  bool ReadUntil(const std::string& part, int timeoutMs) {
    const auto deadline = Steady::now() + std::chrono::milliseconds(timeoutMs);
    while (text.find(part) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
      if (left.count() <= 0) return false;
      pollfd ready{fd_, POLLIN, 0};
      if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got <= 0) return false;
      text.append(buffer, static_cast<size_t>(got));
    }
    return true;
  }
  void ReadToTheEnd() { ReadUntil("the pipe's end", 5000); }
  std::string text;

 private:
  int fd_;
};

class TranscriptPipeTest : public testing::RemoteCallHome {
 protected:
  TranscriptPipeTest() {
    std::string header;
    while (header.size() < kHeaderSize) header += std::string(77, 'h') + "\r\n";
    home.Write("DOOR/quillby.ans", header);
  }
};

// The transcript as read: the start of the call, then one marker line that
// counts what was left out, then (after a marker that came in time) what
// the door wrote after it.
struct ReadTranscript {
  explicit ReadTranscript(const std::string& text) { Take(text); }
  void Take(const std::string& text) {
    std::smatch found;
    ASSERT_TRUE(std::regex_search(text, found, std::regex("\\[transcript cut: ([0-9]+) bytes\\]\r\n")))
        << text.substr(text.size() > 200 ? text.size() - 200 : 0);
    kept = static_cast<size_t>(found.position(0));
    cut = std::stoul(found[1]);
    after = found.suffix();
    EXPECT_EQ(text.find("[transcript cut: ", kept + 1), std::string::npos);  // one marker
    EXPECT_TRUE(kept == 0 || text.compare(kept - 2, 2, "\r\n") == 0);        // on a line of its own
    EXPECT_GE(kept + cut, kHeaderSize);  // all that is not there is counted
  }
  size_t kept = 0;
  size_t cut = 0;
  std::string after;
};

TEST_F(TranscriptPipeTest, HeldTranscriptGoesOutWhenThePipeTakesItAndEndsWithItsMarker) {
  enum class Reader { kAtThePause, kAfterTheSignal, kNever };
  struct Case {
    const char* name;
    Reader reader;
    int signal;  // 0: the caller's key ends the pause
    int exitCode;
    std::string after;  // what follows the marker
  } cases[] = {
      {"read at the pause, then a key", Reader::kAtThePause, 0, 0, ""},
      {"read at the pause, then SIGHUP", Reader::kAtThePause, SIGHUP, 99,
       "No carrier..., Exiting with error level 99.\r\n"},
      {"read from just after SIGTERM", Reader::kAfterTheSignal, SIGTERM, 0, ""},
      {"not read until the door has ended", Reader::kNever, SIGTERM, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::PtyPair pty = testing::OpenPtyPair();
    environment["QUILLBROOK_COM1"] = pty.slaveName;
    int transcript[2];
    ASSERT_EQ(pipe2(transcript, O_CLOEXEC), 0);
    ASSERT_GT(fcntl(transcript[1], F_SETPIPE_SZ, 4096), 0);
    testing::DoorStart start = Start();
    start.standardOutput = transcript[1];
    testing::DoorProcess door(start);
    close(transcript[1]);
    TranscriptReader reader(transcript[0]);
    testing::CallerEnd caller(pty.master);
    ASSERT_TRUE(caller.ReadUntil("Press a key..."));
    if (c.reader == Reader::kAtThePause) {
      // Nothing is printed while the door waits: the wait itself hands the
      // held transcript over as the pipe drains.
      EXPECT_TRUE(reader.ReadUntil("bytes]\r\n", 5000));
      EXPECT_EQ(kill(door.Pid(), 0), 0);
    }
    if (c.signal != 0) {
      door.Signal(c.signal);
    } else {
      caller.Send("x");
    }
    if (c.reader == Reader::kAfterTheSignal) {
      usleep(100 * 1000);
      reader.ReadToTheEnd();
    }
    EXPECT_EQ(door.Wait(5000), c.exitCode);
    reader.ReadToTheEnd();
    ReadTranscript read(reader.text);
    EXPECT_EQ(read.after, c.after);
    // Held text handed over in time is all there; without a reader only
    // what the pipe took is, and the marker still fits after it.
    if (c.reader == Reader::kNever) {
      EXPECT_LE(read.kept, 4096u);
    } else {
      EXPECT_GE(read.kept, TranscriptPresenter::kMaxHeld);
    }
  }
}

}  // namespace
}  // namespace quillbrook
