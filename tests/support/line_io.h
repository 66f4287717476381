#pragma once
// Bytes through a caller's line by hand: the caller's end as a descriptor
// (read and written directly), the door's end as the SerialLine it opened,
// waited on as the door's waits do.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/line/serial_line.h"

namespace quillbrook::line_test {

inline std::string AllByteValues() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  return bytes;
}

// What arrives at fd, up to count bytes, until nothing comes for waitMs.
inline std::string ReadFrom(int fd, size_t count, int waitMs = 2000) {
  std::string got;
  char piece[4096];
  while (got.size() < count) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, waitMs) <= 0) break;
    ssize_t n = read(fd, piece, std::min(sizeof piece, count - got.size()));
    if (n <= 0) break;
    got.append(piece, static_cast<size_t>(n));
  }
  return got;
}

inline void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// A wait on the line (and extraFd, -1 for none), as the door's waits make
// it; true when something was ready.
inline bool WaitOn(SerialLine& line, int timeoutMs, int extraFd = -1) {
  WaitSet set;
  set.WakeWithin(timeoutMs);
  line.AddToWait(set);
  set.Add(extraFd, POLLIN);
  bool ready = poll(set.fds.data(), set.count, timeoutMs) > 0;
  line.TakeReady(set);
  return ready;
}

// What the door reads from the line, waiting between tries.
inline std::string ReceiveFrom(SerialLine& line, size_t count) {
  std::string got;
  for (int idle = 0; got.size() < count && idle < 200;) {
    if (line.ByteWaiting()) {
      got.push_back(static_cast<char>(line.ReceiveByte()));
      idle = 0;
    } else {
      WaitOn(line, 10);
      ++idle;
    }
  }
  return got;
}

inline void SendTo(SerialLine& line, std::string_view bytes) {
  for (char byte : bytes) {
    for (int tries = 0; !line.CanSend() && tries < 200; ++tries) WaitOn(line, 10);
    line.SendByte(static_cast<uint8_t>(byte));
  }
  line.SendPending();
}

}  // namespace quillbrook::line_test
