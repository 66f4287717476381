#pragma once
// A real terminal to judge what the sysop sees: a private tmux server with
// one pane of a given size running a command, and what the pane shows read
// back as cells with their colours.
#include <string>
#include <vector>

namespace quillbrook::tmux_test {

// One character cell of the pane: the UTF-8 character and its SGR colours
// (30-37/90-97 and 40-47, 39 and 49 for the terminal's defaults).
struct PaneCell {
  std::string character = " ";
  int foreground = 39;
  int background = 49;
  bool blink = false;
};

using PaneRow = std::vector<PaneCell>;

class TmuxPane {
 public:
  TmuxPane();
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  static bool Available();
  // Runs a shell command in a new pane; the command's own files can go to
  // Directory().
  bool Start(const std::string& shellCommand, int columns = 80, int rows = 25);
  // Waits until the file appears in Directory(); false after the timeout.
  bool WaitForFile(const std::string& name, int timeoutMs = 10000) const;
  std::string ReadFile(const std::string& name) const;
  // tmux's own view of the pane: capture-pane -p -e, and a display format.
  std::string Capture() const;
  // The pane's text with its scrollback, wrapped lines joined, without colours.
  std::string History() const;
  std::vector<PaneRow> Cells() const;
  std::string Display(const std::string& format) const;
  // Types into the pane: tmux key names ("F1", "Up", "M-h") or, with
  // literal, the characters as they are.
  void SendKeys(const std::vector<std::string>& keys, bool literal = false) const;
  // Waits until a row of the pane (0 the top) holds the text, reads exactly
  // as the text (trailing blanks cut), or until any row holds it.
  bool WaitForRowWith(size_t row, const std::string& text, int timeoutMs = 5000) const;
  bool WaitForRowToRead(size_t row, const std::string& text, int timeoutMs = 5000) const;
  bool WaitForText(const std::string& text, int timeoutMs = 5000) const;
  // The characters of a row, trailing blanks cut.
  static std::string RowText(const PaneRow& row);

  const std::string& Directory() const { return directory_; }

 private:
  std::string Tmux(const std::vector<std::string>& arguments) const;
  template <typename Shown>
  bool WaitForRows(Shown shown, int timeoutMs) const;

  std::string directory_;
  std::string socket_;
  bool started_ = false;
};

}  // namespace quillbrook::tmux_test
