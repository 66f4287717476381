/*
 * Collects bytes from a descriptor into the caller's string, waiting in poll before each read so
 * that a silent line cannot hold it past the deadline. One function stops at a text, the other at
 * the end of the stream, which it can meter to a byte rate.
 */
#include "support/read_until.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace quillbrook::testing {

bool ReadUntil(int fd, std::string_view text, std::string& received, int timeoutMs) {
  // An empty text is found here at once, so text.size() - 1 below cannot wrap.
  if (received.find(text) != std::string::npos) return true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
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

bool ReadToEnd(int fd, std::string& received, int timeoutMs, int bytesPerSecond,
               const std::atomic<bool>* fast) {
  using Steady = std::chrono::steady_clock;
  const auto start = Steady::now();
  const auto deadline = start + std::chrono::milliseconds(timeoutMs);
  const size_t before = received.size();
  for (;;) {
    const auto now = Steady::now();
    if (now >= deadline) return false;
    size_t wanted = 65536;
    if (bytesPerSecond > 0 && !(fast && *fast)) {
      const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
      // The budget runs from the start of the call: at 240 bytes a second, 500 ms allow 120, so
      // after 100 the next read may take 20.
      const size_t allowed = static_cast<size_t>(elapsedMs) * static_cast<size_t>(bytesPerSecond) / 1000;
      wanted = std::min(wanted, allowed - std::min(allowed, received.size() - before));
      // A read of 0 bytes would return 0 and pass for the end of the stream.
      if (wanted == 0) {
        usleep(10 * 1000);  // the modem's next few bytes
        continue;
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    pollfd ready{fd, POLLIN, 0};
    // Waits are cut to 100 ms so that a quiet line still notices when fast is set.
    if (poll(&ready, 1, static_cast<int>(std::min<long long>(left, 100))) <= 0) continue;
    char buffer[65536];
    const ssize_t got = read(fd, buffer, wanted);
    if (got <= 0) return true;  // end of file, or EIO from a pty whose other side is closed
    received.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace quillbrook::testing
