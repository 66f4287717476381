/*
 * Speaks the monitor protocol with one door over a non-blocking socket. Open connects and queues
 * the greeting, Write sends what is queued as the socket takes it, and Read feeds the bytes to the
 * parser and hands each whole message to Take, which updates the kept state and returns event
 * bits. Whatever ends the connection goes through Close, which notes the reason and returns
 * kClosed; the descriptor itself stays open for its owner to close.
 */
#include "web/door_link.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/monitor/monitor_connection.h"
#include "platform/monitor/monitor_directory.h"
#include "platform/monitor/monitor_socket_linux.h"

namespace quillbrook {

namespace wire = monitor_wire;

DoorLink::~DoorLink() {
  if (fd_ >= 0 && ownsFd_) close(fd_);
}

bool DoorLink::Open(const std::string& directory, std::string& why) {
  const std::string name = "node " + std::to_string(node_);
  fd_ = ConnectToSocketPath(NodeSocketPath(directory, node_), SocketWaits::kNonBlocking);
  if (fd_ < 0) {
    why = errno == ENOENT || errno == ECONNREFUSED ? name + " is not running"
          : errno == EAGAIN                       ? name + ": busy, not answering"
                                                  : "cannot reach " + name + ": " + std::strerror(errno);
    return false;
  }
  // Checked before a byte is sent. The descriptor is closed here and fd_ set back to -1, so the
  // destructor does not close it again.
  if (!DoorAllowed(fd_, directory)) {
    why = name + " is served by another user";
    close(fd_);
    fd_ = -1;
    return false;
  }
  // Only queued: nothing goes out until Write is called.
  unsent_ = wire::EncodeGreeting(purpose_);
  return true;
}

unsigned DoorLink::Close(std::string why) {
  closedWhy_ = std::move(why);
  return kClosed;
}

unsigned DoorLink::Read() {
  const std::string name = "node " + std::to_string(node_);
  unsigned events = 0;
  for (;;) {
    uint8_t bytes[16384];
    const ssize_t count = recv(fd_, bytes, sizeof bytes, MSG_DONTWAIT);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return events;
    // A count of 0 is the door's orderly close, below 0 a real error.
    if (count <= 0) return events | Close(name + " ended (connection lost)");
    for (ssize_t i = 0; i < count; ++i) {
      switch (parser_.Feed(bytes[i])) {
        case wire::MessageParser::Result::kMore: break;
        case wire::MessageParser::Result::kGreeting:
          version_ = parser_.greeting().version;
          if (version_ < wire::kOldestVersion || version_ > wire::kVersion) {
            return events | Close(name + " speaks monitor protocol version " + std::to_string(version_));
          }
          greeted_ = true;
          break;
        case wire::MessageParser::Result::kMessage:
          events |= Take(parser_.message());
          // Bytes received after the closing message are left unparsed.
          if (events & kClosed) return events;
          break;
        default: return events | Close(name + " sent what this monitor does not understand");
      }
    }
  }
}

unsigned DoorLink::Take(const wire::Message& message) {
  const std::string name = "node " + std::to_string(node_);
  switch (message.type) {
    case wire::kRefused:
      refusal_ = message.payload;
      return kRefused | Close(message.payload);
    case wire::kStatus:
      // The first status is kept for the link's life; later ones are ignored.
      if (introduced_ || status_) return 0;
      status_ = wire::DecodeStatus(message.payload);
      if (!status_) return Close(name + " sent a status this monitor does not understand");
      // A version 1 door is introduced by its status alone; from version 2 on, kIntroduced waits
      // for kIdentity to complete status_.
      if (version_ >= 2) return 0;  // its identity follows
      introduced_ = true;
      return purpose_ == wire::kPurposeList ? kIntroduced | Close("listed") : kIntroduced;
    case wire::kIdentity:
      if (introduced_ || !status_ || !wire::DecodeIdentity(message.payload, *status_)) return 0;
      introduced_ = true;
      return purpose_ == wire::kPurposeList ? kIntroduced | Close("listed") : kIntroduced;
    case wire::kScreen:
      if (!wire::DecodeScreen(message.payload)) return Close(name + " sent a screen this monitor does not understand");
      // A door may send its screen again unchanged (when a listing asks
      // it who it is): that is no news for the pages.
      if (message.payload == screen_) return 0;
      screen_ = message.payload;
      return kScreen;
    case wire::kBell: return kBell;
    case wire::kEnded:
      // Through uint8_t, so that a byte of FFh is 255 and not -1 where char is signed.
      exitCode_ = message.payload.empty() ? 0 : static_cast<uint8_t>(message.payload[0]);
      return kEnded | Close(name + " ended (exit code " + std::to_string(exitCode_) + ")");
    default: return 0;
  }
}

bool DoorLink::Write() {
  while (!unsent_.empty()) {
    const ssize_t count = send(fd_, unsent_.data(), unsent_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (count > 0) {
      unsent_.erase(0, static_cast<size_t>(count));
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    // A full socket is no failure: the rest stays in unsent_ for the next call.
    return count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
  return true;
}

bool DoorLink::QueueKey(std::string_view reads) {
  // Tested before the append, so the queue can pass the bound by one message. An unsent greeting
  // counts too.
  if (KeysFull()) return false;
  wire::AppendMessage(unsent_, wire::kKey, reads);
  return true;
}

}  // namespace quillbrook
