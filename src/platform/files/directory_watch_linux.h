#pragma once
// Directory notices from inotify. The inotify instance is made at the first
// watch, so a run that never indexes a directory holds none. Directories on
// shares that other machines write to (NFS, SMB, FUSE) get no watch: inotify
// would never hear of those machines' changes.
#include "platform/files/directory_watch.h"

namespace quillbrook {

class InotifyDirectoryWatcher : public DirectoryWatcher {
 public:
  InotifyDirectoryWatcher() = default;
  ~InotifyDirectoryWatcher() override;
  InotifyDirectoryWatcher(const InotifyDirectoryWatcher&) = delete;
  InotifyDirectoryWatcher& operator=(const InotifyDirectoryWatcher&) = delete;

  std::optional<int> Watch(int directoryFd) override;
  void Unwatch(int watch) override;
  // The close of the inotify descriptor, which takes every watch down and
  // waits for the kernel's grace period (12 to 16 ms, more when other
  // programs end watches too), is left to a thread of its own.
  void EndAll() override;
  void TakeNotices(const std::function<void(const DirectoryNotice&)>& take) override;

 private:
  int fd_ = -1;
  bool unavailable_ = false;  // inotify_init1 failed once: not tried again
};

}  // namespace quillbrook
