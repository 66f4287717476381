#pragma once
// The system log, reached without waiting: each message is one datagram on
// the log socket (/dev/log), sent with MSG_DONTWAIT in the form syslog(3)
// uses ("<14>Dec 25 23:39:54 quillbrook[4242]: text"). syslog(3) itself
// blocks while the log's queue is full or its reader stalls; this waits
// for room a short while at most and drops what does not fit
// (bounded_write_linux.h). A log socket that takes streams only is spoken
// to as syslog(3) does, each message ended by a NUL.
#include <string>
#include <string_view>

namespace quillbrook {

class SystemLogSender {
 public:
  explicit SystemLogSender(std::string socketPath = "/dev/log", std::string ident = "quillbrook");
  ~SystemLogSender();
  SystemLogSender(const SystemLogSender&) = delete;
  SystemLogSender& operator=(const SystemLogSender&) = delete;

  // One message at the priority (facility and level, as LOG_USER | LOG_INFO),
  // its control characters shown as stand-ins. False when it did not go,
  // with the reason in `why`: the socket and what was wrong.
  bool Send(int priority, std::string_view message, std::string& why);

 private:
  bool Connect(std::string& why);
  void Disconnect();
  // 1 sent whole, 0 dropped for want of room, -1 another error (errno).
  int Put(const std::string& packet);

  std::string socketPath_;
  std::string ident_;
  int fd_ = -1;
  bool stream_ = false;
  bool stalled_ = false;
};

}  // namespace quillbrook
