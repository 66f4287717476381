/*
 * Sorts a descriptor by fstat into a kind when the writer is made; Write then calls Put in a loop
 * until the text is in or given up. Put makes one attempt, and WaitForRoom does the waiting
 * between attempts, watching the sink and the end-signal descriptor in one poll. A set stalled_
 * gives the next line a deadline of now, and a whole line clears it.
 */
#include "platform/system/bounded_write_linux.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/system/signals.h"

namespace quillbrook {

Deadline LineDeadline(bool sinkStalled) {
  const Deadline now = std::chrono::steady_clock::now();
  return sinkStalled || EndSignalsReceived() > 0 ? now : now + kRoomWait;
}

bool WaitForRoom(int fd, Deadline deadline) {
  for (;;) {
    // Rounded up: 0.4 ms left polls for 1 ms, where rounding down would give up early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready[2] = {{fd, POLLOUT, 0}, {EndSignalDescriptor(), POLLIN, 0}};
    const int polled = poll(ready, 2, left.count() > 0 ? static_cast<int>(left.count()) : 0);
    if (polled < 0 && errno == EINTR) {
      if (EndSignalsReceived() > 0) return false;
      continue;
    }
    // An end signal wins even over a sink with room. Its descriptor is polled but not read, so the
    // clock's Wait still finds it.
    if (polled <= 0 || ready[1].revents != 0) return false;
    return (ready[0].revents & POLLOUT) != 0;
  }
}

bool TakeBackCutLine(int fd, size_t written) {
  struct stat file {};
  const off_t end = lseek(fd, 0, SEEK_CUR);
  const off_t start = end - static_cast<off_t>(written);
  // With end 500 and written 20 the cut is at 480; a size of 530 means others have appended since,
  // and cutting would take their bytes.
  if (written == 0 || start < 0 || fstat(fd, &file) != 0 || file.st_size != end) return false;
  if (ftruncate(fd, start) != 0) return false;
  // ftruncate leaves the offset where it was, and a write there would leave a gap of zeros.
  lseek(fd, start, SEEK_SET);
  return true;
}

LineWriter::LineWriter(int fd) {
  struct stat what {};
  if (fd < 0 || fstat(fd, &what) != 0) return;
  fd_ = fd;
  if (S_ISREG(what.st_mode)) {
    kind_ = Kind::kFile;
  } else if (S_ISSOCK(what.st_mode)) {
    kind_ = Kind::kSocket;
  } else {
    // The same pipe or terminal opened anew: O_NONBLOCK there is ours alone.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int own = open(self.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    kind_ = own >= 0 ? Kind::kNonBlocking : Kind::kPolled;
    if (own >= 0) fd_ = own;
  }
}

LineWriter::~LineWriter() {
  // Only the descriptor opened here is closed; the caller's stays open.
  if (kind_ == Kind::kNonBlocking) close(fd_);
}

ssize_t LineWriter::Put(std::string_view bytes) {
  switch (kind_) {
    case Kind::kSocket: return send(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    case Kind::kPolled: {
      // Without a description of its own, a write is made only where poll
      // says there is room; a pipe with room takes a line of PIPE_BUF whole.
      pollfd ready{fd_, POLLOUT, 0};
      if (poll(&ready, 1, 0) != 1 || (ready.revents & POLLOUT) == 0) {
        // Reported as a full non-blocking descriptor would, so Write waits for room alike.
        errno = EAGAIN;
        return -1;
      }
      return write(fd_, bytes.data(), bytes.size());
    }
    default: return write(fd_, bytes.data(), bytes.size());
  }
}

LineWriter::Result LineWriter::Write(std::string_view text) {
  if (kind_ == Kind::kNobody) return Result::kNobody;
  // One deadline for the whole line: partial writes do not extend it.
  const Deadline deadline = LineDeadline(stalled_);
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = Put(text.substr(done));
    if (put > 0) {
      done += static_cast<size_t>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitForRoom(fd_, deadline)) continue;
    const bool full = put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    if (kind_ == Kind::kFile) TakeBackCutLine(fd_, done);
    stalled_ = full;
    return Result::kDropped;
  }
  stalled_ = false;
  return Result::kWritten;
}

}  // namespace quillbrook
