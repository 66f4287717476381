#pragma once
// A connected socket pair and a pipe, held for the length of a test and
// closed with it; either end can be closed early, as a caller hangs up.
#include <sys/socket.h>
#include <unistd.h>

namespace quillbrook::testing {

// door is the end the door's line takes, caller the test's.
struct SocketPair {
  SocketPair() {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
      door = fds[0];
      caller = fds[1];
    }
  }
  ~SocketPair() {
    CloseCaller();
    CloseDoor();
  }
  SocketPair(const SocketPair&) = delete;
  SocketPair& operator=(const SocketPair&) = delete;
  void CloseCaller() {
    if (caller >= 0) close(caller);
    caller = -1;
  }
  void CloseDoor() {
    if (door >= 0) close(door);
    door = -1;
  }
  int door = -1;
  int caller = -1;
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
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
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

}  // namespace quillbrook::testing
