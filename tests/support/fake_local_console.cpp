/*
 * Records console output as text and follows the cursor through it.
 */
#include "support/fake_local_console.h"

namespace quillbrook::testing {

void FakeLocalConsole::WriteChar(uint8_t byte) {
  written += static_cast<char>(byte);
  if (inEscape_) {
    // A letter ends the sequence: in ESC[1;33m the bracket and digits pass and the m closes it.
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')) inEscape_ = false;
  } else if (byte == 0x1b) {
    inEscape_ = true;
  } else if (byte == '\r') {
    column_ = 1;
  } else if (byte == '\n') {
    ++row_;
  } else {
    ++column_;
  }
}

void FakeLocalConsole::MoveCursor(int column, int row) {
  written += "<move " + std::to_string(column) + "," + std::to_string(row) + ">";
  column_ = column;
  row_ = row;
}

}  // namespace quillbrook::testing
