#pragma once
// A monitor's end of the socket for tests: raw bytes out, the door's
// messages parsed as they come in.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/monitor/monitor_protocol.h"
#include "platform/monitor/monitor_socket_linux.h"

namespace quillbrook::monitor_test {

namespace wire = monitor_wire;

class MonitorPeer {
 public:
  explicit MonitorPeer(const std::string& path) : fd_(ConnectToSocketPath(path, SocketWaits::kBlocking)) {}
  ~MonitorPeer() { Close(); }
  MonitorPeer(const MonitorPeer&) = delete;
  MonitorPeer& operator=(const MonitorPeer&) = delete;

  bool Connected() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  void Send(const std::string& bytes) { (void)!send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  void Greet(char purpose, uint8_t version = wire::kVersion) {
    Send(std::string(wire::kMagic) + static_cast<char>(version) + purpose);
  }
  void SendKey(const std::string& reads) {
    std::string out;
    wire::AppendMessage(out, wire::kKey, reads);
    Send(out);
  }

  // Reads while the door's end is still open; calls serve (the door's side)
  // between reads. Stops after a message of the type, or at the end.
  bool WaitFor(uint8_t type, const std::function<void()>& serve, int rounds = 200) {
    for (int round = 0; round < rounds; ++round) {
      serve();
      pollfd ready{fd_, POLLIN, 0};
      if (poll(&ready, 1, 10) <= 0) continue;
      uint8_t bytes[4096];
      const ssize_t count = recv(fd_, bytes, sizeof bytes, MSG_DONTWAIT);
      if (count <= 0) {
        closedByDoor = count == 0;
        return false;
      }
      bool found = false;
      for (ssize_t i = 0; i < count; ++i) {
        const auto result = parser_.Feed(bytes[i]);
        if (result == wire::MessageParser::Result::kGreeting) greeting = parser_.greeting();
        if (result == wire::MessageParser::Result::kMessage) {
          messages.push_back(parser_.message());
          found = found || parser_.message().type == type;
        }
      }
      if (found) return true;
    }
    return false;
  }
  const wire::Message* Last(uint8_t type) const {
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
      if (it->type == type) return &*it;
    }
    return nullptr;
  }

  wire::Greeting greeting;
  std::vector<wire::Message> messages;
  bool closedByDoor = false;

 private:
  int fd_;
  wire::MessageParser parser_{wire::Direction::kDoorToMonitor};
};

}  // namespace quillbrook::monitor_test
