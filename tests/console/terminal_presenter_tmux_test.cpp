// The terminal presenter and the terminal keyboard on a real terminal: this
// test executable runs itself in a tmux pane, draws a screen there, reads
// keys that tmux types, and puts the terminal back; tmux is the judge.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "console/make_local_console.h"
#include "input/wait_key.h"
#include "platform/keyboard/keyboard_linux.h"
#include "support/tmux_pane.h"

namespace quillbrook {
namespace {

using tmux_test::PaneCell;
using tmux_test::TmuxPane;

constexpr int kKeysToRead = 6;

void Touch(const std::string& directory, const std::string& name, const std::string& text = "") {
  std::ofstream(directory + "/" + name) << text;
}

// The part played inside the pane. Standard output is not the terminal there
// (the test's own report goes elsewhere), so the screen is drawn on /dev/tty.
TEST(TerminalInPane, DISABLED_DrawReadKeysRestore) {
  const char* directory = std::getenv("QUILLBROOK_PANE_DIR");
  ASSERT_NE(directory, nullptr);
  const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  auto console = MakeLocalConsole(LocalScreenTarget::kTerminal, terminal);
  TerminalKeyboard keyboard(terminal);
  auto writeChars = [&](std::string_view bytes) {
    for (char c : bytes) console->WriteChar(static_cast<uint8_t>(c));
  };
  writeChars("\x1b[0;1;33;44mYellow on blue\x1b[0m\r\n");
  writeChars("\x1b[1;30m\xda\xc4\xc4\xbf\xb3\xdb\xb0\x1b[0m\r\n");
  writeChars("\x01\x02\x03\x7f\x1b\x1b" "x\r\n");
  writeChars("\x1b]2;hijacked\x1b\\\x1b[5;31mblink\x1b[0m\r\n");
  writeChars("\x1b[10;75Hwrapped!\x1b[24;1H");
  console->SetCursorType(0x20, 0);
  console->Flush();
  Touch(directory, "drawn");

  auto readKeys = [&](int count) {
    std::string codes;
    for (int i = 0; i < count; ++i) {
      while (!keyboard.KeyWaiting()) {
        pollfd ready{terminal, POLLIN, 0};
        poll(&ready, 1, 100);
      }
      codes += std::to_string(ReadLocalKey(keyboard)) + " ";
    }
    return codes;
  };
  Touch(directory, "keys", readKeys(kKeysToRead));

  // A program runs on the terminal in between, as the sysop's shell would.
  console->Restore();
  keyboard.Restore();
  const std::string scribble = "shell was here\r\n";
  ASSERT_EQ(write(terminal, scribble.data(), scribble.size()), static_cast<ssize_t>(scribble.size()));
  console->Resume();
  keyboard.Resume();
  Touch(directory, "resumed");
  Touch(directory, "key-after-resume", readKeys(1));

  writeChars("bye\r\n");
  console->Restore();
  keyboard.Restore();
}

std::string SelfPath() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, length) : std::string();
}

class TerminalPresenterPaneTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
    const std::string command =
        "QUILLBROOK_PANE_DIR='" + pane_.Directory() + "' '" + SelfPath() +
        "' --gtest_also_run_disabled_tests --gtest_filter=TerminalInPane.DISABLED_DrawReadKeysRestore"
        " >report.txt 2>&1; stty -a >stty.txt; touch done; exec sleep 60";
    ASSERT_TRUE(pane_.Start(command));
    ASSERT_TRUE(pane_.WaitForFile("drawn"));
  }

  TmuxPane pane_;
};

TEST_F(TerminalPresenterPaneTest, DrawsCellsInColourReadsKeysAndPutsTheTerminalBack) {
  std::vector<tmux_test::PaneRow> rows = pane_.Cells();
  ASSERT_GE(rows.size(), 11u);
  ASSERT_GE(rows[0].size(), 1u);
  ASSERT_GE(rows[1].size(), 2u);
  ASSERT_GE(rows[2].size(), 1u);
  ASSERT_GE(rows[3].size(), 13u);
  EXPECT_EQ(TmuxPane::RowText(rows[0]), "Yellow on blue");
  EXPECT_EQ(rows[0][0].foreground, 93);
  EXPECT_EQ(rows[0][0].background, 44);
  EXPECT_EQ(TmuxPane::RowText(rows[1]), "┌──┐│█░");
  EXPECT_EQ(rows[1][1].foreground, 90);  // dark grey: bold black
  EXPECT_EQ(rows[1][1].background, 40);
  EXPECT_EQ(TmuxPane::RowText(rows[2]), "☺☻♥⌂←x");
  EXPECT_EQ(rows[2][0].foreground, 37);  // after ESC[0m: light grey on black
  EXPECT_EQ(rows[2][0].background, 40);
  EXPECT_EQ(TmuxPane::RowText(rows[3]), "]2;hijacked\\blink");
  EXPECT_EQ(rows[3][12].foreground, 31);
  EXPECT_TRUE(rows[3][12].blink);
  EXPECT_EQ(TmuxPane::RowText(rows[9]).substr(74), "wrappe");
  EXPECT_EQ(TmuxPane::RowText(rows[10]), "d!");
  EXPECT_NE(pane_.Display("#{pane_title}"), "hijacked\n");
  EXPECT_EQ(pane_.Display("#{cursor_flag} #{wrap_flag}"), "0 0\n");

  // F1, Up, Alt-C, a lone Esc, "a", Ctrl-PgUp
  for (const char* key : {"F1", "Up", "M-c", "Escape", "a", "C-PPage"}) {
    system(("tmux -S '" + pane_.Directory() + "/tmux.sock' send-keys " + key).c_str());
    usleep(100000);  // one key at a time, so the Esc is alone
  }
  ASSERT_TRUE(pane_.WaitForFile("resumed"));
  EXPECT_EQ(pane_.ReadFile("keys"), "187 200 174 27 97 138 ");
  rows = pane_.Cells();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(TmuxPane::RowText(rows[0]), "Yellow on blue");  // drawn again over the program's output
  EXPECT_EQ(pane_.Capture().find("shell was here"), std::string::npos);
  system(("tmux -S '" + pane_.Directory() + "/tmux.sock' send-keys z").c_str());
  ASSERT_TRUE(pane_.WaitForFile("done"));
  EXPECT_EQ(pane_.ReadFile("key-after-resume"), "122 ");

  rows = pane_.Cells();
  ASSERT_GE(rows.size(), 24u);
  EXPECT_EQ(TmuxPane::RowText(rows[23]), "bye");
  EXPECT_EQ(TmuxPane::RowText(rows[0]), "Yellow on blue");  // the screen stays
  EXPECT_EQ(pane_.Display("#{cursor_flag} #{wrap_flag} #{cursor_x} #{cursor_y}"), "1 1 0 24\n");
  std::set<std::string> settings;
  std::istringstream stty(pane_.ReadFile("stty.txt"));
  for (std::string word; stty >> word;) settings.insert(word);
  for (const char* setting : {"icanon", "echo", "isig", "icrnl", "ixon", "opost"}) {
    EXPECT_TRUE(settings.count(setting)) << setting << " is off after the end";
  }
  EXPECT_NE(pane_.ReadFile("report.txt").find("[  PASSED  ] 1 test"), std::string::npos);
}

}  // namespace
}  // namespace quillbrook
