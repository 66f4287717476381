#include "platform/files/directory_watch_linux.h"

#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cstring>
#include <cstdint>
#include <string>
#include <utility>

namespace quillbrook {

namespace {

// What changes the entries of a directory, and the directory's own end.
constexpr uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                    IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

std::optional<DirectoryNotice::Kind> KindOf(uint32_t mask) {
  if (mask & IN_Q_OVERFLOW) return DirectoryNotice::Kind::kNoticesLost;
  if (mask & (IN_CREATE | IN_MOVED_TO)) return DirectoryNotice::Kind::kAdded;
  if (mask & (IN_DELETE | IN_MOVED_FROM)) return DirectoryNotice::Kind::kRemoved;
  if (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) return DirectoryNotice::Kind::kWatchEnded;
  return std::nullopt;
}

// inotify hears only the changes made through this machine's kernel: on a
// share that other machines write to (NFS, SMB, FUSE), their changes would
// never be noticed. Only file systems that live on this machine are
// watched.
bool OnALocalFileSystem(int fd) {
  struct statfs status;
  if (fstatfs(fd, &status) != 0) return false;
  switch (static_cast<unsigned long>(status.f_type)) {
    case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case 0x2FC12FC1:  // ZFS
      return true;
    default: return false;
  }
}

void* CloseInotify(void* fd) {
  close(static_cast<int>(reinterpret_cast<intptr_t>(fd)));
  return nullptr;
}

}  // namespace

InotifyDirectoryWatcher::~InotifyDirectoryWatcher() {
  if (fd_ >= 0) close(fd_);
}

std::optional<int> InotifyDirectoryWatcher::Watch(int directoryFd) {
  if (fd_ < 0 && !unavailable_ && OnALocalFileSystem(directoryFd)) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    unavailable_ = fd_ < 0;
  }
  if (fd_ < 0 || !OnALocalFileSystem(directoryFd)) return std::nullopt;
  // The descriptor's own link names the directory that was opened, even if
  // its path has been taken over since.
  std::string self = "/proc/self/fd/" + std::to_string(directoryFd);
  int watch = inotify_add_watch(fd_, self.c_str(), kWatchedEvents);
  if (watch < 0) return std::nullopt;
  return watch;
}

void InotifyDirectoryWatcher::Unwatch(int watch) {
  if (fd_ >= 0) inotify_rm_watch(fd_, watch);
}

void InotifyDirectoryWatcher::EndAll() {
  unavailable_ = true;
  if (fd_ < 0) return;
  const int fd = std::exchange(fd_, -1);
  // A small detached thread that only closes; it takes no signal, so that
  // the door's handlers stay with the door's own thread, whose waits they
  // end.
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attributes, 64 * 1024);
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  pthread_t closer;
  const bool started = pthread_create(&closer, &attributes, CloseInotify, reinterpret_cast<void*>(intptr_t{fd})) == 0;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  pthread_attr_destroy(&attributes);
  if (!started) close(fd);  // no thread to be had: the wait is the caller's after all
}

void InotifyDirectoryWatcher::TakeNotices(const std::function<void(const DirectoryNotice&)>& take) {
  if (fd_ < 0) return;
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    for (ssize_t at = 0; at < got;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof event;
      at += static_cast<ssize_t>(sizeof event + event.len);
      std::optional<DirectoryNotice::Kind> kind = KindOf(event.mask);
      if (!kind) continue;
      take(DirectoryNotice{*kind, event.wd, event.len > 0 ? std::string(name) : std::string(),
                           (event.mask & IN_ISDIR) != 0});
    }
  }
}

}  // namespace quillbrook
