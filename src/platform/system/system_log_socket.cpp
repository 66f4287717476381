#include "platform/system/system_log_socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

namespace quillbrook {

namespace {

// The header syslog(3) puts in front: "<priority>Mmm dd hh:mm:ss name[pid]: ".
std::string Header(int priority) {
  char stamp[32] = "";
  const time_t now = time(nullptr);
  struct tm local {};
  if (localtime_r(&now, &local) != nullptr) strftime(stamp, sizeof stamp, "%b %e %H:%M:%S ", &local);
  return "<" + std::to_string(priority) + ">" + stamp + "quillbrook[" + std::to_string(getpid()) + "]: ";
}

}  // namespace

SystemLogSocket::~SystemLogSocket() {
  if (fd_ >= 0) close(fd_);
}

bool SystemLogSocket::Connect() {
  if (fd_ >= 0) return true;
  sockaddr_un address{};
  if (path_.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  path_.copy(address.sun_path, path_.size());
  fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
  close(fd_);
  fd_ = -1;
  return false;
}

// A log that was restarted since the last message refuses the old
// connection: the message is tried once on a new one.
bool SystemLogSocket::Send(int priority, std::string_view text) {
  const std::string message = Header(priority) + std::string(text);
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!Connect()) return false;
    ssize_t sent;
    do {
      sent = send(fd_, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent >= 0) return true;
    if (errno != ECONNREFUSED && errno != ENOTCONN) return false;
    close(fd_);
    fd_ = -1;
  }
  return false;
}

}  // namespace quillbrook
