#pragma once
// Writes of the door's diagnostics and logs, which must never hold a call:
// a BBS that stops reading the door's standard error, a system log with a
// full queue, a terminal stopped with Ctrl-S. Such a write waits for room
// a short while at most (none at all once an end signal has come, or after
// a line of the same sink was dropped, until one goes in again), and an
// end signal ends the wait at once. What does not fit in time is dropped.
#include <sys/types.h>

#include <chrono>
#include <string_view>

namespace quillbrook {

using Deadline = std::chrono::steady_clock::time_point;

// The longest one line waits for room.
constexpr std::chrono::milliseconds kRoomWait{100};

// When a line that starts now must be in, or be dropped: now when an end
// signal has come in or the sink dropped its last line, else kRoomWait on.
Deadline LineDeadline(bool sinkStalled);

// Waits until fd takes output, the deadline passes or an end signal comes
// in; true when it takes output.
bool WaitForRoom(int fd, Deadline deadline);

// A file's part of a line that went in cut (the file system full, the
// file-size limit reached) taken out again, so that the next line starts
// on a line of its own: the file is cut back by `written` bytes, if they
// are still its last ones. True when they were taken out.
bool TakeBackCutLine(int fd, size_t written);

// One descriptor that lines go to whole or not at all, without blocking:
// a regular file is written as it is; a socket with MSG_DONTWAIT; a pipe,
// FIFO or terminal through a non-blocking open file description of its
// own, so that the one shared with the BBS keeps its blocking mode.
class LineWriter {
 public:
  explicit LineWriter(int fd);  // -1: nobody
  ~LineWriter();
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  enum class Result { kWritten, kDropped, kNobody };
  // The whole text, its line end included.
  Result Write(std::string_view text);

 private:
  enum class Kind { kNobody, kFile, kSocket, kNonBlocking, kPolled };
  ssize_t Put(std::string_view bytes);

  int fd_ = -1;
  Kind kind_ = Kind::kNobody;
  bool stalled_ = false;
};

}  // namespace quillbrook
