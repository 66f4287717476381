#pragma once
// Reading one end of a line, a pipe or a socket until a text has come.
#include <atomic>
#include <string>
#include <string_view>

namespace quillbrook::testing {

// Reads fd into `received` until it holds `text` (true), the time is up or
// the other end is closed (false). Text received before the call counts;
// each read is searched only as far back as the text could reach, so a long
// transcript costs no more than a short one.
bool ReadUntil(int fd, std::string_view text, std::string& received, int timeoutMs);

// Reads fd into `received` until the other end is closed (true) or the time
// is up (false). With bytesPerSecond it reads no faster than that, as a
// caller on a slow modem would (at 2,400 bps, 240 bytes a second), taken in
// small pieces as they would arrive; from the moment `fast` is set, as fast
// as the bytes come.
bool ReadToEnd(int fd, std::string& received, int timeoutMs, int bytesPerSecond = 0,
               const std::atomic<bool>* fast = nullptr);

}  // namespace quillbrook::testing
