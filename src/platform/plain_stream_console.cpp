/*
 * Gathers bytes in pending_ until Flush hands them to descriptor 1, while column_ and row_ keep a
 * plain count of the cursor that neither wraps nor scrolls.
 */
#include "platform/plain_stream_console.h"

#include <unistd.h>

namespace quillbrook {

void PlainStreamConsole::WriteChar(uint8_t byte) {
  pending_ += static_cast<char>(byte);
  if (byte == '\r') column_ = 1;
  else if (byte == '\n') ++row_;
  else ++column_;
}

void PlainStreamConsole::WritePlain(std::string_view text) {
  for (char c : text) WriteChar(static_cast<uint8_t>(c));
}

void PlainStreamConsole::MoveCursor(int column, int row) {
  // The sequence takes the row first: MoveCursor(5, 2) appends ESC[2;5H.
  pending_ += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  column_ = column;
  row_ = row;
}

void PlainStreamConsole::Flush() {
  size_t done = 0;
  while (done < pending_.size()) {
    ssize_t wrote = write(1, pending_.data() + done, pending_.size() - done);
    if (wrote <= 0) break;
    done += static_cast<size_t>(wrote);
  }
  pending_.clear();
}

}  // namespace quillbrook
