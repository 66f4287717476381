/*
 * Alternates a poll bounded by the time left with one read, and searches what has come after each.
 */
#include "support/read_until.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>

namespace quillbrook::testing {

bool ReadUntil(int fd, std::string_view text, std::string& received, int timeoutMs) {
  // An empty text is found here at once, so text.size() - 1 below cannot wrap around.
  if (received.find(text) != std::string::npos) return true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    // A timeout or an interrupting signal goes back to the deadline check, which decides whether
    // to give up.
    if (poll(&ready, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[65536];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return false;
    // The text may begin in what came before this read.
    const size_t from = received.size() - std::min(received.size(), text.size() - 1);
    received.append(buffer, static_cast<size_t>(got));
    if (received.find(text, from) != std::string::npos) return true;
  }
}

}  // namespace quillbrook::testing
