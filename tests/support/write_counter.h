#pragma once
// Counts the writes into one file while it is watched (inotify), so that a
// test can tell the door wrote its records back exactly once.
#include <sys/inotify.h>
#include <unistd.h>

#include <string>

namespace quillbrook::testing {

// Counts the writes into one file while it is watched.
class WriteCounter {
 public:
  explicit WriteCounter(const std::string& path) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    inotify_add_watch(fd_, path.c_str(), IN_MODIFY);
  }
  ~WriteCounter() { close(fd_); }
  WriteCounter(const WriteCounter&) = delete;
  WriteCounter& operator=(const WriteCounter&) = delete;
  int Writes() {
    char buffer[4096];
    for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < got;) {
        auto* event = reinterpret_cast<inotify_event*>(buffer + at);
        writes_ += (event->mask & IN_MODIFY) != 0;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return writes_;
  }

 private:
  int fd_;
  int writes_ = 0;
};

}  // namespace quillbrook::testing
