#include "platform/monitor/monitor_connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/screen/terminal_presenter.h"
#include "platform/monitor/monitor_directory.h"
#include "platform/monitor/monitor_socket_linux.h"

namespace quillbrook {

namespace wire = monitor_wire;

namespace {

bool DoorAllowed(int fd, const std::string& directory) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return DoorUserAllowed(credentials.uid, directory);
}

// One byte at a time, so that nothing after the awaited result is taken
// from the socket before its reader wants it.
wire::MessageParser::Result ReceiveUntil(MonitorConnection& connection, int timeoutMs,
                                         wire::MessageParser::Result wanted) {
  using Result = wire::MessageParser::Result;
  for (;;) {
    pollfd ready[2] = {{connection.fd, POLLIN, 0}, {connection.stopFd, POLLIN, 0}};
    const int polled = poll(ready, 2, timeoutMs);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0 || (ready[1].revents != 0 && ready[0].revents == 0)) {
      connection.error = "no answer";
      return Result::kMore;
    }
    uint8_t byte;
    const ssize_t count = recv(connection.fd, &byte, 1, 0);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      connection.error = "connection closed";
      return Result::kMore;
    }
    const Result result = connection.parser.Feed(byte);
    if (result == wanted) return result;
    if (result != Result::kMore) {
      connection.error = "it speaks no monitor protocol this monitor knows";
      return result;
    }
  }
}

}  // namespace

MonitorConnection::~MonitorConnection() {
  if (fd >= 0) close(fd);
}

void ConnectToNode(MonitorConnection& connection, const std::string& directory, int node,
                   uint8_t purpose, int timeoutMs) {
  const std::string name = "node " + std::to_string(node);
  connection.fd = ConnectToSocketPath(NodeSocketPath(directory, node), false);
  if (connection.fd < 0) {
    connection.error = errno == ENOENT || errno == ECONNREFUSED
                           ? name + " is not running"
                           : "cannot reach " + name + ": " + std::strerror(errno);
    return;
  }
  auto fail = [&](const std::string& why) {
    close(connection.fd);
    connection.fd = -1;
    connection.error = why;
  };
  if (!DoorAllowed(connection.fd, directory)) return fail(name + " is served by another user");
  // A door that refuses says why and closes at once, maybe before our
  // greeting is out: what it said is still there to read.
  const bool greeted = WriteAllToFd(connection.fd, wire::EncodeGreeting(purpose));
  const int writeError = errno;
  if (ReceiveUntil(connection, timeoutMs, wire::MessageParser::Result::kGreeting) !=
      wire::MessageParser::Result::kGreeting) {
    return fail(greeted ? name + ": " + connection.error
                        : "cannot reach " + name + ": " + std::strerror(writeError));
  }
  // An older door answers with its own version and then refuses ours in
  // words, which are the clearest answer there is.
  connection.version = connection.parser.greeting().version;
  if (connection.version < wire::kOldestVersion || connection.version > wire::kVersion) {
    fail(name + " speaks monitor protocol version " + std::to_string(connection.version) +
         "; this monitor speaks version " + std::to_string(wire::kVersion));
  }
}

bool ReceiveMessage(MonitorConnection& connection, int timeoutMs) {
  return ReceiveUntil(connection, timeoutMs, wire::MessageParser::Result::kMessage) ==
         wire::MessageParser::Result::kMessage;
}

std::optional<wire::NodeStatus> ReceiveNodeStatus(MonitorConnection& connection, int timeoutMs) {
  if (!ReceiveMessage(connection, timeoutMs)) return std::nullopt;
  const wire::Message* message = &connection.parser.message();
  if (message->type == wire::kRefused) {
    connection.refusal = message->payload;
    return std::nullopt;
  }
  std::optional<wire::NodeStatus> status;
  if (message->type == wire::kStatus) status = wire::DecodeStatus(message->payload);
  if (!status || connection.version < 2) return status;
  if (!ReceiveMessage(connection, timeoutMs)) return std::nullopt;
  message = &connection.parser.message();
  if (message->type != wire::kIdentity || !wire::DecodeIdentity(message->payload, *status)) {
    return std::nullopt;
  }
  return status;
}

}  // namespace quillbrook
