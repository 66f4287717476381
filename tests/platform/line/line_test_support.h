#pragma once
// Real lines for the serial line tests: a pty pair, socket pairs and pipes,
// and an environment the test fills.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <map>
#include <string>
#include <string_view>

#include "platform/line/serial_line.h"
#include "support/fake_environment.h"

namespace quillbrook::line_test {

using LineEnvironment = testing::FakeEnvironment;

// The master side plays the caller; observer is a second descriptor on the
// slave through which the test reads and sets the tty's settings.
struct PtyPair {
  PtyPair() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    slavePath = ptsname(master);
    observer = open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  }
  ~PtyPair() {
    CloseMaster();
    close(observer);
  }
  void CloseMaster() {
    if (master >= 0) close(master);
    master = -1;
  }
  termios Settings() const {
    termios settings{};
    tcgetattr(observer, &settings);
    return settings;
  }
  void Apply(const termios& settings) const { tcsetattr(observer, TCSANOW, &settings); }

  int master = -1;
  int observer = -1;
  std::string slavePath;
};

struct SocketPair {
  SocketPair() {
    int fds[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
    door = fds[0];
    caller = fds[1];
  }
  ~SocketPair() {
    CloseCaller();
    if (door >= 0) close(door);
  }
  void CloseCaller() {
    if (caller >= 0) close(caller);
    caller = -1;
  }
  int door;
  int caller;
};

struct Pipe {
  Pipe() {
    int fds[2];
    if (pipe(fds) == 0) {
      readEnd = fds[0];
      writeEnd = fds[1];
    }
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  void CloseRead() {
    if (readEnd >= 0) close(readEnd);
    readEnd = -1;
  }
  void CloseWrite() {
    if (writeEnd >= 0) close(writeEnd);
    writeEnd = -1;
  }
  int readEnd = -1;
  int writeEnd = -1;
};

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
