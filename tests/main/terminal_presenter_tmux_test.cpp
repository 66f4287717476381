// The terminal presenter and the terminal keyboard on a real terminal: a
// child of the test draws a screen on a tmux pane's terminal, reads keys
// that tmux types, and puts the terminal back; tmux is the judge.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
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

// The terminal's settings as stty lists them.
std::string SttySettings(const std::string& terminalPath) {
  std::string text;
  FILE* stty = popen(("stty -a -F '" + terminalPath + "'").c_str(), "r");
  if (stty == nullptr) return text;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, stty)) > 0) text.append(buffer, got);
  pclose(stty);
  return text;
}

// The sysop's side, played by a child process on the pane's terminal: it
// draws, reads keys, lets a program have the terminal, draws again and puts
// the terminal back, and says how far it got by files in the directory. Its
// exit code is 0 when every step was taken.
int PlayOnTerminal(const std::string& terminalPath, const std::string& directory) {
  const int terminal = open(terminalPath.c_str(), O_RDWR | O_NOCTTY);
  if (terminal < 0) return 2;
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
  if (write(terminal, scribble.data(), scribble.size()) != static_cast<ssize_t>(scribble.size())) return 3;
  console->Resume();
  keyboard.Resume();
  Touch(directory, "resumed");
  Touch(directory, "key-after-resume", readKeys(1));

  writeChars("bye\r\n");
  console->Restore();
  keyboard.Restore();
  return 0;
}

// The pane runs a program that holds its terminal and reads nothing; the
// sysop's side plays on that terminal from a child of the test.
class TerminalPresenterPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_TRUE(pane_.Start("exec sleep 120"));
    terminal_ = pane_.Display("#{pane_tty}");
    if (!terminal_.empty() && terminal_.back() == '\n') terminal_.pop_back();
    ASSERT_FALSE(terminal_.empty());
    player_ = fork();
    ASSERT_GE(player_, 0);
    if (player_ == 0) _exit(PlayOnTerminal(terminal_, pane_.Directory()));
    ASSERT_TRUE(pane_.WaitForFile("drawn"));
  }
  void TearDown() override {
    if (player_ > 0) {
      kill(player_, SIGKILL);
      waitpid(player_, nullptr, 0);
    }
  }
  // The player's exit code once it has ended, -1 when it has not within the time.
  int PlayerEnd(int timeoutMs = 10000) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
      int status = 0;
      if (waitpid(player_, &status, WNOHANG) == player_) {
        player_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      usleep(20000);
    }
    return -1;
  }

  TmuxPane pane_;
  std::string terminal_;
  pid_t player_ = -1;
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
    pane_.SendKeys({key});
    usleep(100000);  // one key at a time, so the Esc is alone
  }
  ASSERT_TRUE(pane_.WaitForFile("resumed"));
  EXPECT_EQ(pane_.ReadFile("keys"), "187 200 174 27 97 138 ");
  rows = pane_.Cells();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(TmuxPane::RowText(rows[0]), "Yellow on blue");  // drawn again over the program's output
  EXPECT_EQ(pane_.Capture().find("shell was here"), std::string::npos);
  pane_.SendKeys({"z"});
  ASSERT_EQ(PlayerEnd(), 0);
  ASSERT_TRUE(pane_.WaitForFile("key-after-resume"));
  EXPECT_EQ(pane_.ReadFile("key-after-resume"), "122 ");

  rows = pane_.Cells();
  ASSERT_GE(rows.size(), 24u);
  EXPECT_EQ(TmuxPane::RowText(rows[23]), "bye");
  EXPECT_EQ(TmuxPane::RowText(rows[0]), "Yellow on blue");  // the screen stays
  EXPECT_EQ(pane_.Display("#{cursor_flag} #{wrap_flag} #{cursor_x} #{cursor_y}"), "1 1 0 24\n");
  std::set<std::string> settings;
  std::istringstream stty(SttySettings(terminal_));
  for (std::string word; stty >> word;) settings.insert(word);
  for (const char* setting : {"icanon", "echo", "isig", "icrnl", "ixon", "opost"}) {
    EXPECT_TRUE(settings.count(setting)) << setting << " is off after the end";
  }
}

}  // namespace
}  // namespace quillbrook
