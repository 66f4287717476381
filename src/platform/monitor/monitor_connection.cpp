#include "platform/monitor/monitor_connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/monitor/monitor_directory.h"
#include "platform/monitor/monitor_socket_linux.h"

namespace quillbrook {

namespace wire = monitor_wire;

namespace {

using Steady = std::chrono::steady_clock;

int MsUntil(Steady::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Steady::now()).count();
  return static_cast<int>(std::clamp<int64_t>(left, 0, INT32_MAX));
}

// One byte at a time, so that nothing after the awaited result is taken
// from the socket before its reader wants it. The deadline holds for the
// whole result, however its bytes come.
wire::MessageParser::Result ReceiveUntil(MonitorConnection& connection, Steady::time_point deadline,
                                         wire::MessageParser::Result wanted) {
  using Result = wire::MessageParser::Result;
  for (;;) {
    pollfd ready[2] = {{connection.fd, POLLIN, 0}, {connection.stopFd, POLLIN, 0}};
    const int polled = poll(ready, 2, MsUntil(deadline));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0 || (ready[1].revents != 0 && ready[0].revents == 0)) {
      connection.error = "no answer";
      connection.noAnswer = true;
      return Result::kMore;
    }
    uint8_t byte;
    const ssize_t count = recv(connection.fd, &byte, 1, MSG_DONTWAIT);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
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

void Fail(MonitorConnection& connection, const std::string& why) {
  if (connection.fd >= 0) close(connection.fd);
  connection.fd = -1;
  connection.error = why;
}

}  // namespace

bool DoorAllowed(int fd, const std::string& directory) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return DoorUserAllowed(credentials.uid, directory);
}

MonitorConnection::~MonitorConnection() {
  if (fd >= 0) close(fd);
}

void OpenToNode(MonitorConnection& connection, const std::string& directory, int node, uint8_t purpose,
                int timeoutMs) {
  const std::string name = "node " + std::to_string(node);
  connection.deadline = Steady::now() + std::chrono::milliseconds(timeoutMs);
  connection.fd = ConnectToSocketPathWithin(NodeSocketPath(directory, node), timeoutMs, connection.stopFd);
  if (connection.fd < 0) {
    connection.noAnswer = errno == EAGAIN || errno == EINTR;
    connection.error = errno == ENOENT || errno == ECONNREFUSED ? name + " is not running"
                       : connection.noAnswer                    ? name + ": no answer"
                                                                : "cannot reach " + name + ": " + std::strerror(errno);
    return;
  }
  if (!DoorAllowed(connection.fd, directory)) return Fail(connection, name + " is served by another user");
  // A door that refuses says why and closes at once, maybe before our
  // greeting is out: what it said is still there to read. The greeting is
  // the first bytes of a new connection: there is room for them.
  const std::string greeting = wire::EncodeGreeting(purpose);
  if (send(connection.fd, greeting.data(), greeting.size(), MSG_NOSIGNAL | MSG_DONTWAIT) !=
      static_cast<ssize_t>(greeting.size())) {
    connection.error = "cannot reach " + name + ": " + std::strerror(errno);
  }
}

void AwaitGreeting(MonitorConnection& connection, int node) {
  if (connection.fd < 0) return;
  const std::string name = "node " + std::to_string(node);
  const std::string unsent = connection.error;
  if (ReceiveUntil(connection, connection.deadline, wire::MessageParser::Result::kGreeting) !=
      wire::MessageParser::Result::kGreeting) {
    return Fail(connection, unsent.empty() ? name + ": " + connection.error : unsent);
  }
  connection.error.clear();
  // An older door answers with its own version and then refuses ours in
  // words, which are the clearest answer there is.
  connection.version = connection.parser.greeting().version;
  if (connection.version < wire::kOldestVersion || connection.version > wire::kVersion) {
    Fail(connection, name + " speaks monitor protocol version " + std::to_string(connection.version) +
                         "; this monitor speaks version " + std::to_string(wire::kVersion));
  }
}

void ConnectToNode(MonitorConnection& connection, const std::string& directory, int node,
                   uint8_t purpose, int timeoutMs) {
  OpenToNode(connection, directory, node, purpose, timeoutMs);
  AwaitGreeting(connection, node);
}

bool ReceiveMessage(MonitorConnection& connection, int timeoutMs) {
  return ReceiveUntil(connection, Steady::now() + std::chrono::milliseconds(timeoutMs),
                      wire::MessageParser::Result::kMessage) == wire::MessageParser::Result::kMessage;
}

std::optional<wire::NodeStatus> ReceiveNodeStatus(MonitorConnection& connection, int timeoutMs) {
  const Steady::time_point deadline = std::min(connection.deadline, Steady::now() + std::chrono::milliseconds(timeoutMs));
  const auto receive = [&] {
    return ReceiveUntil(connection, deadline, wire::MessageParser::Result::kMessage) ==
           wire::MessageParser::Result::kMessage;
  };
  if (!receive()) return std::nullopt;
  const wire::Message* message = &connection.parser.message();
  if (message->type == wire::kRefused) {
    connection.refusal = message->payload;
    return std::nullopt;
  }
  std::optional<wire::NodeStatus> status;
  if (message->type == wire::kStatus) status = wire::DecodeStatus(message->payload);
  if (!status || connection.version < 2) return status;
  if (!receive()) return std::nullopt;
  message = &connection.parser.message();
  if (message->type != wire::kIdentity || !wire::DecodeIdentity(message->payload, *status)) {
    return std::nullopt;
  }
  return status;
}

}  // namespace quillbrook
