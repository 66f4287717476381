#pragma once
// The system log reached without waiting: each message is one datagram to
// its socket (/dev/log, where journald or a syslog daemon listens), sent
// without blocking. A log that is not there, or cannot take a message at
// once (a full queue, a stalled reader), loses that message; the door never
// waits for it.
#include <string>
#include <string_view>
#include <utility>

namespace quillbrook {

class SystemLogSocket {
 public:
  explicit SystemLogSocket(std::string path = "/dev/log") : path_(std::move(path)) {}
  ~SystemLogSocket();
  SystemLogSocket(const SystemLogSocket&) = delete;
  SystemLogSocket& operator=(const SystemLogSocket&) = delete;

  // One message with its priority (facility and level, as syslog(3) takes
  // them), under the name "quillbrook" and the door's process id. False when
  // it did not go.
  bool Send(int priority, std::string_view text);

 private:
  bool Connect();

  std::string path_;
  int fd_ = -1;
};

}  // namespace quillbrook
