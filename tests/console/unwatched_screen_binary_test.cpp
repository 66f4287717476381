// The door binary showing a long ANSI display file while nobody watches its
// local screen: standard output the null device and no monitor attached, or
// a pipe for the transcript. A monitor that attaches at the pause sees the
// screen that the bytes the caller got make, and the transcript holds what
// they show, as though the screen had taken them a byte at a time.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>

#include "support/caller_end.h"
#include "support/monitor_peer.h"
#include "support/pty_pair.h"
#include "support/reference_screen.h"
#include "support/remote_call_home.h"

namespace quillbrook {
namespace {

namespace wire = monitor_wire;

// ANSI art of about the size given: colours, boxes and shades, cursor
// moves, saved places, clears and lines that wrap.
std::string AnsiArt(size_t size) {
  std::mt19937 random(29);
  auto upTo = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::string art;
  while (art.size() < size) {
    switch (upTo(12)) {
      case 0: art += "\x1b[" + std::to_string(1 + upTo(25)) + ";" + std::to_string(1 + upTo(80)) + "H"; break;
      case 1:
      case 2: art += "\x1b[" + std::to_string(upTo(2)) + ";3" + std::to_string(upTo(8)) + ";4" + std::to_string(upTo(8)) + "m"; break;
      case 3: art += upTo(30) == 0 ? "\x1b[2J" : "\x1b[K"; break;
      case 4: art += upTo(2) == 0 ? "\x1b[3A\x1b[5C" : "\x1b[s\x1b[2B\x1b[u"; break;
      case 5:
      case 6: art += "\r\n"; break;
      default:
        for (int length = 5 + upTo(120); length > 0; --length) {
          art.push_back(upTo(3) == 0 ? static_cast<char>(0xB0 + upTo(48)) : static_cast<char>('a' + upTo(26)));
        }
        break;
    }
  }
  return art + "\r\n\x1b[0mThe end of the art.\r\n";
}

class UnwatchedScreen : public testing::RemoteCallHome {
 protected:
  UnwatchedScreen() {
    home.Write("DOOR/quillby.ans", AnsiArt(120 * 1024));
    environment["QUILLBROOK_MONITOR_DIR"] = watch;
  }
  std::string watch = home / "watch";
};

TEST_F(UnwatchedScreen, AMonitorThatAttachesAtThePauseSeesTheScreenOfWhatWasSent) {
  testing::PtyPair pty = testing::OpenPtyPair();
  environment["QUILLBROOK_COM1"] = pty.slaveName;
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(nowhere, 0);
  testing::DoorStart start = Start();
  start.standardOutput = nowhere;
  testing::DoorProcess door(start);
  close(nowhere);
  testing::CallerEnd caller(pty.master);
  ASSERT_TRUE(caller.ReadUntil("Press a key...", 20000));

  monitor_test::MonitorPeer monitor(watch + "/node1");
  ASSERT_TRUE(monitor.Connected());
  monitor.Greet(wire::kPurposeAttach);
  ASSERT_TRUE(monitor.WaitFor(wire::kScreen, [] {}, 1000));
  const std::optional<wire::ScreenImage> seen = wire::DecodeScreen(monitor.Last(wire::kScreen)->payload);
  ASSERT_TRUE(seen);

  testing::ReferenceScreen expected;
  expected.Write(caller.received);
  ASSERT_EQ(seen->rows, expected.screen.Rows());
  for (int row = 1; row <= seen->rows; ++row) {
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      ASSERT_EQ(seen->cells[(row - 1) * TextScreen::kColumns + column - 1], expected.screen.At(column, row))
          << column << "," << row;
    }
  }
  EXPECT_EQ(seen->cursorColumn, expected.screen.CursorScreenColumn());
  EXPECT_EQ(seen->cursorRow, expected.screen.CursorScreenRow());

  caller.Send("x");
  EXPECT_EQ(door.Wait(), 0);
}

TEST_F(UnwatchedScreen, TheTranscriptHoldsWhatTheSentBytesShow) {
  testing::PtyPair pty = testing::OpenPtyPair();
  environment["QUILLBROOK_COM1"] = pty.slaveName;
  int transcript[2];
  ASSERT_EQ(pipe2(transcript, O_CLOEXEC), 0);
  ASSERT_GT(fcntl(transcript[1], F_SETPIPE_SZ, 1 << 20), 0);  // room for all of it
  testing::DoorStart start = Start();
  start.standardOutput = transcript[1];
  testing::DoorProcess door(start);
  close(transcript[1]);
  testing::CallerEnd caller(pty.master);
  ASSERT_TRUE(caller.ReadUntil("Press a key...", 20000));
  caller.Send("x");
  EXPECT_EQ(door.Wait(), 0);
  testing::LineEnd pipeEnd(transcript[0]);
  pipeEnd.ReadUntil("the pipe's end", 2000);

  testing::ReferenceScreen expected;
  expected.Write(caller.received);
  const std::string shown = expected.Transcript();
  // The transcript goes on past the caller's last byte with the end of the
  // call; up to there it is the same.
  ASSERT_GE(pipeEnd.received.size(), shown.size());
  EXPECT_TRUE(pipeEnd.received.compare(0, shown.size(), shown) == 0)
      << "first difference at " << std::mismatch(shown.begin(), shown.end(), pipeEnd.received.begin()).first - shown.begin();
}

}  // namespace
}  // namespace quillbrook
