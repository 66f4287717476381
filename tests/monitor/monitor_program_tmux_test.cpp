// quillbrook-monitor in a real terminal, attached to a node served here.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "support/run_binary.h"
#include "support/served_node.h"
#include "support/tmux_pane.h"

namespace quillbrook {
namespace {

using tmux_test::TmuxPane;
namespace wire = monitor_wire;

// Runs the monitor program in a tmux pane while the test process itself plays node 1, and checks
// both ends: what the pane shows and which key bytes reach the node. The node is served from the
// test's own loop by calls to monitor.KeyWaiting(), so the helpers that wait on the pane keep
// making that call between looks. The tests start the monitor, wait for its first row, and only
// then send keys or end the node.
class MonitorInPane : public ::testing::Test, public monitor_test::ServedNode {
 protected:
  void SetUp() override {
    if (!TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_EQ(monitor.Listen(1), "");
    screen.SetAttribute(0x1E);  // yellow on blue
    // Printed before a monitor attaches, so a pane that shows these rows was given the screen as
    // it stood, not just later output.
    Print("Hello monitor");
    screen.SetAttribute(0x07);
    Print("\r\nsecond row");
  }
  bool StartMonitor() {
    // The file done is touched last, so rc and stty.txt are complete once it exists. The sleep
    // keeps the pane open for its last screen to be read.
    return pane.Start("QUILLBROOK_MONITOR_DIR='" + directory + "' '" QUILLBROOK_MONITOR_BINARY
                      "' 1; echo $? >rc; stty -a >stty.txt; touch done; exec sleep 60");
  }
  // Serves the node until the pane's row shows the text (1-based row).
  bool ServeUntilRow(int row, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      monitor.KeyWaiting();
      const auto rows = pane.Cells();
      // The size is checked first: row 3 needs three rows before rows[2] is read.
      if (rows.size() >= static_cast<size_t>(row) &&
          TmuxPane::RowText(rows[row - 1]).find(text) != std::string::npos) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // At the deadline it returns what has come, so a missing key fails the comparison instead of
  // hanging. The inner loop may go past count, which lets surplus bytes show too.
  std::vector<uint8_t> ReadsWithin(size_t count) {
    std::vector<uint8_t> reads;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (reads.size() < count && std::chrono::steady_clock::now() < deadline) {
      while (monitor.KeyWaiting()) reads.push_back(monitor.ReadKey());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return reads;
  }
  bool PaneShows(const std::string& line) {
    for (const auto& row : pane.Cells()) {
      if (TmuxPane::RowText(row) == line) return true;
    }
    return false;
  }
  bool WaitDone() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!pane.WaitForFile("done", 20)) {
      monitor.KeyWaiting();
      if (std::chrono::steady_clock::now() > deadline) return false;
    }
    return true;
  }

  TmuxPane pane;
};

TEST_F(MonitorInPane, DrawsTheScreenSendsKeysAndSaysHowTheNodeEnded) {
  ASSERT_TRUE(StartMonitor());
  ASSERT_TRUE(ServeUntilRow(1, "Hello monitor"));
  auto rows = pane.Cells();
  EXPECT_EQ(rows[0][0].foreground, 93);  // bright yellow on blue, as the door's terminal draws it
  EXPECT_EQ(rows[0][0].background, 44);
  EXPECT_EQ(TmuxPane::RowText(rows[1]), "second row");
  // Both counts start at 0: ten characters of "second row" leave the cursor at column 10 of row 1.
  EXPECT_EQ(pane.Display("#{cursor_x},#{cursor_y}"), "10,1\n");

  screen.SetAttribute(0x02);
  Print("\r\nlive");
  ASSERT_TRUE(ServeUntilRow(3, "live"));

  pane.SendKeys({"a", "Up", "M-h", "F1"});
  // The letter is one byte, each of the other three keys a 0 and then its scan code: 1 + 3 * 2 =
  // 7.
  EXPECT_EQ(ReadsWithin(7), (std::vector<uint8_t>{'a', 0, 72, 0, 35, 0, 59}));

  monitor.End(3);
  ASSERT_TRUE(WaitDone());
  // The node's exit code 3 appears only in the message; the monitor's own is 0.
  EXPECT_EQ(pane.ReadFile("rc"), "0\n");
  EXPECT_TRUE(PaneShows("node 1 ended (exit code 3)")) << pane.Capture();
  const std::string stty = pane.ReadFile("stty.txt");
  // The leading space matters: a setting that is off is listed as -icanon, which must not match.
  EXPECT_NE(stty.find(" icanon"), std::string::npos);  // the terminal put back
  EXPECT_NE(stty.find(" echo "), std::string::npos);
}

TEST_F(MonitorInPane, CtrlBracketDetachesAndTheNodeGoesOn) {
  ASSERT_TRUE(StartMonitor());
  ASSERT_TRUE(ServeUntilRow(1, "Hello monitor"));
  pane.SendKeys({"C-]"});
  ASSERT_TRUE(WaitDone());
  EXPECT_EQ(pane.ReadFile("rc"), "0\n");
  EXPECT_TRUE(PaneShows("detached from node 1")) << pane.Capture();
  // The node notices the departure only while it is served, so it gets up to 100 rounds.
  for (int round = 0; round < 100 && monitor.PeerCount() > 0; ++round) {
    monitor.KeyWaiting();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(monitor.PeerCount(), 0u);
  EXPECT_FALSE(monitor.KeyWaiting());  // Ctrl-] is no key of the node's
}

std::string RunListing(const std::string& directory) {
  return testing::RunShell("QUILLBROOK_MONITOR_DIR='" + directory + "' '" QUILLBROOK_MONITOR_BINARY "' 2>&1").output;
}

TEST_F(MonitorInPane, ListingShowsTheNodeWhileItRunsAndNotAfter) {
  std::string listing;
  std::atomic<bool> listed = false;
  // RunListing blocks until the program ends, so it has a thread of its own while this one serves
  // the node. The text is read only after the join.
  std::thread lister([&] {
    listing = RunListing(directory);
    listed = true;
  });
  // Served as a door serves it, for as long as the listing takes.
  for (int round = 0; round < 2000 && !listed; ++round) {
    monitor.KeyWaiting();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  lister.join();
  EXPECT_EQ(listing,
            "Node  Caller                     Left  Doing               For      Board (home)\n"
            "   1  ANNA CALLER                  42  waiting for a key   1:15     Anna's Board (/srv/anna-bbs)\n");
  monitor.End(0);
  EXPECT_EQ(RunListing(directory), "No node is running.\n");
}

}  // namespace
}  // namespace quillbrook
