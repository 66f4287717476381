/*
 * Drives a private tmux server by running the tmux program once per request and reading its
 * standard output. Start has to come first, since the captures, keys and waits address the session
 * it creates on the pane's own socket. Captured text with its escape sequences is parsed into
 * cells by Cells, and the row waits poll those cells until a condition holds or time runs out. The
 * temporary directory holds the socket and is the command's working directory, so files it writes
 * by relative name are found by WaitForFile and ReadFile.
 */
#include "support/tmux_pane.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace quillbrook::tmux_test {
namespace {

// Runs a program without a shell and gives what it wrote to standard output.
std::string RunProgram(const std::vector<std::string>& arguments) {
  int output[2];
  if (pipe(output) != 0) return "";
  pid_t child = fork();
  if (child == 0) {
    dup2(output[1], STDOUT_FILENO);
    close(output[0]);
    close(output[1]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // The parent's write end has to go, or the read loop below would never see end of file.
  close(output[1]);
  std::string text;
  char buffer[4096];
  ssize_t count;
  while ((count = read(output[0], buffer, sizeof buffer)) > 0) text.append(buffer, count);
  close(output[0]);
  int status = 0;
  // Waiting comes after the reading, because a child with more output than the pipe holds would
  // block and never exit.
  waitpid(child, &status, 0);
  return text;
}

// Takes the codes in order and passes over those it doesn't know: 0;5;33;44 resets the pen, then
// sets blink, foreground 33 and background 44. An empty list or item counts as 0.
void ApplySgr(const std::string& parameters, PaneCell& pen) {
  std::stringstream list(parameters.empty() ? "0" : parameters);
  std::string item;
  while (std::getline(list, item, ';')) {
    const int value = item.empty() ? 0 : std::atoi(item.c_str());
    if (value == 0) {
      pen = PaneCell{};
    } else if (value == 5) {
      pen.blink = true;
    } else if (value == 25) {
      pen.blink = false;
    } else if ((value >= 30 && value <= 37) || (value >= 90 && value <= 97) || value == 39) {
      pen.foreground = value;
    } else if ((value >= 40 && value <= 47) || value == 49) {
      pen.background = value;
    }
  }
}

size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

TmuxPane::TmuxPane() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillbrook-tmux-XXXXXX").string();
  directory_ = mkdtemp(pattern.data());
  socket_ = directory_ + "/tmux.sock";
}

TmuxPane::~TmuxPane() {
  if (started_) Tmux({"kill-server"});
  std::filesystem::remove_all(directory_);
}

// A missing tmux makes the child exit with no output, so the prefix test fails.
bool TmuxPane::Available() { return RunProgram({"tmux", "-V"}).rfind("tmux", 0) == 0; }

std::string TmuxPane::Tmux(const std::vector<std::string>& arguments) const {
  // A socket of its own and an empty configuration keep the user's server and settings out of the
  // test.
  std::vector<std::string> command = {"tmux", "-S", socket_, "-f", "/dev/null"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunProgram(command);
}

bool TmuxPane::Start(const std::string& shellCommand, int columns, int rows) {
  Tmux({"new-session", "-d", "-x", std::to_string(columns), "-y", std::to_string(rows), "-c",
        directory_, shellCommand});
  started_ = true;
  // tmux ends the answer with a newline, so 80 by 25 must come back as 80x25 and a newline.
  return Display("#{pane_width}x#{pane_height}") ==
         std::to_string(columns) + "x" + std::to_string(rows) + "\n";
}

bool TmuxPane::WaitForFile(const std::string& name, int timeoutMs) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!std::filesystem::exists(directory_ + "/" + name)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // tmux draws from the pane's output asynchronously; give it a moment.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  return true;
}

std::string TmuxPane::ReadFile(const std::string& name) const {
  std::ifstream file(directory_ + "/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string TmuxPane::Capture() const { return Tmux({"capture-pane", "-p", "-e"}); }

std::string TmuxPane::History() const { return Tmux({"capture-pane", "-p", "-J", "-S", "-"}); }

void TmuxPane::SendKeys(const std::vector<std::string>& keys, bool literal) const {
  std::vector<std::string> arguments = {"send-keys"};
  if (literal) arguments.push_back("-l");
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  Tmux(arguments);
}

template <typename Shown>
bool TmuxPane::WaitForRows(Shown shown, int timeoutMs) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The condition is tried before the clock, so even a timeout of 0 gets one look at the pane.
  for (;;) {
    if (shown(Cells())) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool TmuxPane::WaitForRowWith(size_t row, const std::string& text, int timeoutMs) const {
  return WaitForRows([&](const std::vector<PaneRow>& rows) {
    return row < rows.size() && RowText(rows[row]).find(text) != std::string::npos;
  }, timeoutMs);
}

bool TmuxPane::WaitForRowToRead(size_t row, const std::string& text, int timeoutMs) const {
  return WaitForRows([&](const std::vector<PaneRow>& rows) {
    return row < rows.size() && RowText(rows[row]) == text;
  }, timeoutMs);
}

bool TmuxPane::WaitForText(const std::string& text, int timeoutMs) const {
  return WaitForRows([&](const std::vector<PaneRow>& rows) {
    for (const PaneRow& row : rows) {
      if (RowText(row).find(text) != std::string::npos) return true;
    }
    return false;
  }, timeoutMs);
}

std::string TmuxPane::Display(const std::string& format) const {
  return Tmux({"display-message", "-p", format});
}

std::vector<PaneRow> TmuxPane::Cells() const {
  std::vector<PaneRow> rows;
  std::stringstream lines(Capture());
  std::string line;
  // Declared outside the line loop, so colours set in one row carry on into the next until a
  // sequence changes them.
  PaneCell pen;
  while (std::getline(lines, line)) {
    PaneRow row;
    for (size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        const size_t end = line.find_first_of("ABCDEFGHJKSTfmsu", i + 2);
        if (end == std::string::npos) break;
        // For ESC[31m at the start of a line, end is 4 and the parameters are the 2 characters 31;
        // sequences with another final letter are skipped whole.
        if (line[end] == 'm') ApplySgr(line.substr(i + 2, end - i - 2), pen);
        i = end + 1;
        continue;
      }
      PaneCell cell = pen;
      const size_t length = Utf8Length(static_cast<unsigned char>(line[i]));
      cell.character = line.substr(i, length);
      row.push_back(cell);
      i += length;
    }
    rows.push_back(row);
  }
  return rows;
}

std::string TmuxPane::RowText(const PaneRow& row) {
  std::string text;
  for (const PaneCell& cell : row) text += cell.character;
  // For a row of blanks find_last_not_of gives npos, and adding 1 wraps to 0, so the text is
  // empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace quillbrook::tmux_test
