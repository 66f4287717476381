#pragma once
// The door's listening socket in the monitor directory.
#include <sys/types.h>

#include <string>

namespace quillbrook {

struct ListeningSocket {
  int fd = -1;
  dev_t device = 0;  // the socket file, so that only our own is removed
  ino_t inode = 0;
  std::string why;   // when fd is -1: one line for the sysop
  bool heldByLiveDoor = false;  // when fd is -1: a door accepts on the path
};

// Listens on path with mode 0600; the name is there only once the socket
// accepts. A socket file left by a door that died (nobody accepts on it) is
// replaced; one that a live door serves is kept, and so is anything that is
// not a socket.
ListeningSocket ListenOnSocketPath(const std::string& path, int node);
// Removes the socket file if it is still the one made by ListenOnSocketPath.
void RemoveOwnSocket(const std::string& path, const ListeningSocket& socket);

// Whether the descriptor connected waits in its reads and writes.
enum class SocketWaits : uint8_t { kBlocking, kNonBlocking };
// Connects to a door's socket; -1 with errno set when it cannot.
int ConnectToSocketPath(const std::string& path, SocketWaits waits);
// Connects, waiting at most timeoutMs while the door's queue of connections
// is full (EAGAIN when the time is up), and not at all once stopFd (-1:
// none) is readable (EINTR). The descriptor returned blocks.
int ConnectToSocketPathWithin(const std::string& path, int timeoutMs, int stopFd);

}  // namespace quillbrook
