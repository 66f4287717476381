#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/screen/local_console.h"

namespace quillbrook::testing {

// Records what the door writes; tracks the cursor well enough for the title
// box (escape sequences take no columns).
class FakeLocalConsole : public LocalConsole {
 public:
  void WriteChar(uint8_t byte) override;
  void WritePlain(std::string_view text) override { plain += text; }
  int CursorColumn() override { return column_; }
  int CursorRow() override { return row_; }
  void MoveCursor(int column, int row) override;
  void SetCursorType(uint8_t start, uint8_t end) override {
    cursorTypes.push_back({start, end});
  }
  void SetDirectScreen(bool on) override { directScreen = on; }
  void Flush() override { ++flushes; }
  void Restore() override { ++restores; }

  std::string written;  // every byte given to the console emulation
  std::string plain;    // messages for the local screen alone
  std::vector<std::pair<uint8_t, uint8_t>> cursorTypes;
  bool directScreen = true;
  int flushes = 0;
  int restores = 0;

 private:
  int column_ = 1;
  int row_ = 1;
  bool inEscape_ = false;
};

}  // namespace quillbrook::testing
