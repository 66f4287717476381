// The door binary on a real terminal: with an empty BBS home it draws the
// title box and its error on the sysop's screen below the status bar, then
// leaves the terminal in its normal modes for the shell.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "support/door_home.h"
#include "support/door_in_pane.h"
#include "support/tmux_pane.h"

namespace quillbrook {
namespace {

using tmux_test::PaneRow;
using tmux_test::TmuxPane;

// The cell at a 1-based column; blanks that tmux leaves off a row's end are
// plain spaces.
tmux_test::PaneCell At(const PaneRow& row, int column) {
  return static_cast<size_t>(column) <= row.size() ? row[column - 1] : tmux_test::PaneCell{};
}

TEST(DoorScreenInPane, TitleBoxAndErrorThenTheTerminalIsNormal) {
  if (!TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
  TmuxPane pane;
  ASSERT_EQ(mkdir((pane.Directory() + "/home").c_str(), 0755), 0);
  const std::string command = "QUILLBROOK_MONITOR_DIR='" + pane.Directory() + "/watch' PCEXPRESS='" +
                              pane.Directory() + "/home' '" QUILLBROOK_BINARY "' -N1; echo $? >rc; stty -a >stty.txt; touch done; exec sleep 60";
  ASSERT_TRUE(pane.Start(command));
  ASSERT_TRUE(pane.WaitForFile("done"));
  EXPECT_EQ(pane.ReadFile("rc"), "0\n");

  const std::vector<PaneRow> all = pane.Cells();
  ASSERT_GE(all.size(), 7u);
  // The sysop's status bar takes the top two rows; the door's window is below.
  EXPECT_EQ(TmuxPane::RowText(all[1]).substr(0, 10), " Baud rate");
  const std::vector<PaneRow> rows(all.begin() + 2, all.end());
  EXPECT_EQ(TmuxPane::RowText(rows[0]), std::string(37, ' ') + "______");
  EXPECT_EQ(At(rows[0], 38).foreground, 97);  // bright white on black
  EXPECT_EQ(At(rows[0], 38).background, 40);

  // The frame in dark grey, the funnel in bright white, 79 columns wide.
  EXPECT_EQ(At(rows[1], 1).character, "┌");
  EXPECT_EQ(At(rows[1], 2).character, "─");
  EXPECT_EQ(At(rows[1], 1).foreground, 90);
  EXPECT_EQ(At(rows[1], 38).character, "\\");
  EXPECT_EQ(At(rows[1], 38).foreground, 97);
  EXPECT_EQ(At(rows[1], 79).character, "┐");
  EXPECT_EQ(At(rows[2], 1).character, "│");
  EXPECT_EQ(At(rows[2], 79).character, "│");
  EXPECT_EQ(TmuxPane::RowText(rows[2]).substr(0, 19), "│ Quillbrook v1.0");
  EXPECT_EQ(At(rows[2], 3).foreground, 97);
  EXPECT_NE(At(rows[2], 46).character, " ");  // the second text starts in column 46
  EXPECT_EQ(At(rows[2], 45).character, " ");
  EXPECT_EQ(At(rows[3], 1).character, "└");
  EXPECT_EQ(At(rows[3], 79).character, "┘");
  EXPECT_EQ(At(rows[3], 1).foreground, 90);

  bool errorShown = false;
  for (const PaneRow& row : rows) {
    errorShown |= TmuxPane::RowText(row).find("Error: No dropfile found!") != std::string::npos;
  }
  EXPECT_TRUE(errorShown) << pane.Capture();

  // Cursor shown, autowrap back on, the line discipline as the shell had it.
  EXPECT_EQ(pane.Display("#{cursor_flag} #{wrap_flag} #{insert_flag} #{alternate_on}"), "1 1 0 0\n");
  EXPECT_EQ(pane.Display("#{cursor_x}"), "0\n");
  std::set<std::string> settings;
  std::istringstream stty(pane.ReadFile("stty.txt"));
  for (std::string word; stty >> word;) settings.insert(word);
  for (const char* setting : {"icanon", "echo", "isig", "icrnl", "ixon", "opost"}) {
    EXPECT_TRUE(settings.count(setting)) << setting << " is off after the door";
  }
}

// On an 80x24 terminal (the default of many) the 25-row screen keeps its
// status bar at the top, and the window's rows move up by one once the
// report reaches the bottom: the table's foot and the pause prompt stay in
// view, with the cursor on the prompt, and a key ends the call.
TEST(DoorScreenInPane, TerminalOfTwentyFourRowsShowsTheBarAndThePausePrompt) {
  if (!TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
  testing::SampleHome sample;
  sample.environment["QUILLBROOK_MONITOR_DIR"] = sample.home / "watch";
  TmuxPane pane;
  ASSERT_TRUE(pane.Start(testing::DoorPaneCommand(sample.Start(), pane), 80, 24));
  ASSERT_TRUE(pane.WaitForRowToRead(23, "Press any key to return to the board...", 20000)) << pane.Capture();
  const std::vector<PaneRow> rows = pane.Cells();
  ASSERT_EQ(rows.size(), 24u);
  EXPECT_NE(TmuxPane::RowText(rows[0]).find("SAMPLE CALLER"), std::string::npos) << pane.Capture();
  EXPECT_EQ(TmuxPane::RowText(rows[1]).substr(0, 10), " Baud rate");
  EXPECT_EQ(TmuxPane::RowText(rows[21]).substr(0, 7), " `-----");
  EXPECT_EQ(pane.Display("#{cursor_x} #{cursor_y}"), "39 23\n");
  pane.SendKeys({"x"});
  EXPECT_EQ(testing::PaneExitCode(pane), 0) << pane.Capture();
}

}  // namespace
}  // namespace quillbrook
