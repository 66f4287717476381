/*
 * Formats a message as a log line and sends it over a Unix socket kept open between calls. Send
 * builds the packet, connects when no descriptor is held and hands the packet to Put, whose result
 * decides between success, a dropped message and one retry on a new connection. errno carries the
 * cause from ConnectAs and Put upwards, so cleanup on the way must preserve it.
 */
#include "platform/system/system_log_linux.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/system/bounded_write_linux.h"
#include "platform/system/outside_text.h"

namespace quillbrook {

namespace {

// A message longer than this is cut: a datagram has to fit the socket.
constexpr size_t kMaxMessage = 2048;

// "Dec 25 23:39:54", the time syslog(3) puts in front; the system log may
// stamp its own.
std::string HeaderTime() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char text[32];
  // The names are fixed in English; strftime's %b would follow the locale.
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::snprintf(text, sizeof text, "%s %2d %02d:%02d:%02d", kMonths[local.tm_mon % 12], local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

int ConnectAs(const sockaddr_un& address, int type) {
  const int fd = socket(AF_UNIX, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  // close() may overwrite errno, which Connect compares with EPROTOTYPE to decide on the stream
  // attempt.
  const int error = errno;
  close(fd);
  errno = error;
  return -1;
}

}  // namespace

SystemLogSender::SystemLogSender(std::string socketPath, std::string ident)
    : socketPath_(std::move(socketPath)), ident_(std::move(ident)) {}

SystemLogSender::~SystemLogSender() { Disconnect(); }

void SystemLogSender::Disconnect() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool SystemLogSender::Connect(std::string& why) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // An equal length is refused too, since the copy below includes the closing NUL.
  if (socketPath_.size() >= sizeof address.sun_path) {
    why = "the system log " + socketPath_ + ": the name is too long";
    return false;
  }
  std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
  fd_ = ConnectAs(address, SOCK_DGRAM);
  // EPROTOTYPE tells that the socket is there but of another type; a different failure, such as a
  // missing path, goes straight to the reason.
  stream_ = fd_ < 0 && errno == EPROTOTYPE;
  if (stream_) fd_ = ConnectAs(address, SOCK_STREAM);
  if (fd_ >= 0) return true;
  why = "the system log " + socketPath_ + ": " + std::strerror(errno);
  return false;
}

int SystemLogSender::Put(const std::string& packet) {
  // One deadline covers the whole packet: a stream that takes it in pieces gets no fresh time for
  // each.
  const Deadline deadline = LineDeadline(stalled_);
  size_t done = 0;
  while (done < packet.size()) {
    const ssize_t sent = send(fd_, packet.data() + done, packet.size() - done, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent > 0) {
      done += static_cast<size_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    const bool full = sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS);
    if (full && WaitForRoom(fd_, deadline)) continue;
    // Part of a message on a stream would run into the next: the
    // connection goes, and the next message comes on a new one.
    const int error = errno;
    if (done > 0) Disconnect();
    errno = error;
    stalled_ = full;
    return full ? 0 : -1;
  }
  stalled_ = false;
  return 1;
}

bool SystemLogSender::Send(int priority, std::string_view message, std::string& why) {
  // The cut comes before SafeText, so a character split at byte 2048 becomes U+FFFD instead of
  // going out broken.
  const std::string packet = "<" + std::to_string(priority) + ">" + HeaderTime() + " " + ident_ + "[" +
                             std::to_string(getpid()) + "]: " + SafeText(message.substr(0, kMaxMessage));
  // A system log started again since the last message has a new socket.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (fd_ < 0 && !Connect(why)) return false;
    const int put = Put(stream_ ? packet + '\0' : packet);
    if (put == 1) return true;
    if (put == 0) {
      why = "the system log " + socketPath_ + " did not take a message in time: its queue is full";
      return false;
    }
    why = "the system log " + socketPath_ + ": " + std::strerror(errno);
    // Judged before Disconnect, whose close() may change errno. Only a lost peer earns the second
    // attempt.
    const bool gone = errno == ECONNREFUSED || errno == ENOTCONN || errno == EPIPE || errno == ECONNRESET;
    Disconnect();
    if (!gone) return false;
  }
  return false;
}

}  // namespace quillbrook
