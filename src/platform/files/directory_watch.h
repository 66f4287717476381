#pragma once
// Notices of the entries added to and removed from watched directories, so
// that a directory's index can follow its changes instead of being scanned
// again. On Linux they come from inotify.
#include <functional>
#include <optional>
#include <string>

namespace quillbrook {

struct DirectoryNotice {
  enum class Kind {
    kAdded,        // `name` was made, linked or renamed into the directory
    kRemoved,      // `name` was removed or renamed away
    kWatchEnded,   // the directory itself is gone or moved, or its watch was taken away
    kNoticesLost,  // the machine dropped notices: no watch can be trusted
  };
  Kind kind;
  int watch = -1;  // the watch it is about (not for kNoticesLost)
  std::string name;
  bool isDirectory = false;  // of an added entry
};

class DirectoryWatcher {
 public:
  virtual ~DirectoryWatcher() = default;
  // Starts the notices of the directory open as `directoryFd` (the very
  // directory, whatever its path names by now). Nothing when the machine
  // cannot watch it (no such service, or its limits are reached).
  virtual std::optional<int> Watch(int directoryFd) = 0;
  virtual void Unwatch(int watch) = 0;
  // Ends every watch at once and starts no more. Where the machine makes
  // the end of watches wait (inotify waits for the kernel's grace period),
  // the caller does not wait for it.
  virtual void EndAll() = 0;
  // Hands over every notice that came since the last call, oldest first,
  // without waiting for more.
  virtual void TakeNotices(const std::function<void(const DirectoryNotice&)>& take) = 0;
};

}  // namespace quillbrook
