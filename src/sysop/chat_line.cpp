/*
 * Turns one chat key into the bytes to print: in an 80-column window, 'a' typed at column 80 gives
 * a line break, then 'a'.
 */
#include "sysop/chat_line.h"

#include "sysop/sysop_keys.h"

namespace quillbrook {

std::string ChatEcho(uint8_t key, int column, int width) {
  switch (key) {
    case key_code::kEnter: return "\r\n";
    case key_code::kBackspace:
    case key_code::kDelete: return column > 1 ? "\b \b" : "";
    default: break;
  }
  if (key < 32) return "";
  std::string shown(1, static_cast<char>(key));
  return column >= width ? "\r\n" + shown : shown;
}

}  // namespace quillbrook
