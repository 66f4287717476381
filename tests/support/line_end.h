#pragma once
// The other end of the door's line (a pty's master, a socket, a pipe), held
// by a test or a benchmark: what the door sends is collected, the caller's
// keys are sent. The end is closed with it.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "support/read_until.h"

namespace quillbrook::testing {

class LineEnd {
 public:
  explicit LineEnd(int fd) : fd_(fd) {}
  ~LineEnd() { Close(); }
  LineEnd(const LineEnd&) = delete;
  LineEnd& operator=(const LineEnd&) = delete;

  bool ReadUntil(const std::string& text, int timeoutMs = 10000) {
    return testing::ReadUntil(fd_, text, received, timeoutMs);
  }
  // True when every byte was written.
  bool SendAll(std::string_view bytes) {
    while (!bytes.empty()) {
      // A door that has already ended closes a socket line: that is a
      // false here, never a SIGPIPE that kills the test.
      ssize_t put = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (put < 0 && errno == ENOTSOCK) put = write(fd_, bytes.data(), bytes.size());
      if (put <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(put));
    }
    return true;
  }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int fd() const { return fd_; }
  // Hands the end over to another holder (a receiver that takes the line),
  // which closes it.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

  std::string received;

 private:
  int fd_;
};

}  // namespace quillbrook::testing
