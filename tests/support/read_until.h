#pragma once
// Reading one end of a line, a pipe or a socket until a text has come.
#include <string>
#include <string_view>

namespace quillbrook::testing {

// Reads fd into `received` until it holds `text` (true), the time is up or
// the other end is closed (false). Text received before the call counts;
// each read is searched only as far back as the text could reach, so a long
// transcript costs no more than a short one.
bool ReadUntil(int fd, std::string_view text, std::string& received, int timeoutMs);

}  // namespace quillbrook::testing
