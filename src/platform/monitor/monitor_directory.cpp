#include "platform/monitor/monitor_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillbrook {

std::string MonitorDirectoryPath(const Environment& environment, unsigned uid) {
  std::string chosen = environment.Get("QUILLBROOK_MONITOR_DIR");
  if (!chosen.empty()) return chosen;
  std::string runtime = environment.Get("XDG_RUNTIME_DIR");
  if (!runtime.empty()) return runtime + "/quillbrook";
  return "/tmp/quillbrook-" + std::to_string(uid);
}

std::vector<std::string> MonitorDirectoriesToWatch(const Environment& environment, unsigned uid) {
  std::vector<std::string> directories{MonitorDirectoryPath(environment, uid)};
  if (environment.Get("QUILLBROOK_MONITOR_DIR").empty() && directories[0] != kSharedMonitorDirectory) {
    directories.push_back(kSharedMonitorDirectory);
  }
  return directories;
}

std::string NodeSocketPath(const std::string& directory, int node) {
  return directory + "/node" + std::to_string(node);
}

std::string CheckMonitorDirectory(const std::string& directory, DirectoryUser user) {
  struct stat status {};
  if (lstat(directory.c_str(), &status) != 0) {
    return "monitor directory " + directory + ": " + std::strerror(errno);
  }
  if (S_ISLNK(status.st_mode)) return "monitor directory " + directory + " is a symlink";
  if (!S_ISDIR(status.st_mode)) return "monitor directory " + directory + " is not a directory";
  const bool trusted = status.st_uid == geteuid() || (user == DirectoryUser::kMonitor && (status.st_uid == 0 || geteuid() == 0));
  if (!trusted) {
    return "monitor directory " + directory + " belongs to another user";
  }
  if ((status.st_mode & 077) != 0) {
    return "monitor directory " + directory + " is open to group or others";
  }
  return {};
}

bool DoorUserAllowed(unsigned peerUid, const std::string& directory) {
  if (peerUid == geteuid() || peerUid == 0) return true;
  struct stat status {};
  return lstat(directory.c_str(), &status) == 0 && status.st_uid == peerUid;
}

std::string PrepareMonitorDirectory(const std::string& directory) {
  // Only the last component is made: a missing parent is the sysop's to make.
  if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
    return "monitor directory " + directory + ": " + std::strerror(errno);
  }
  // EEXIST also arises for a file, a symlink or a directory with looser modes, so what was already
  // there is checked like a new one.
  return CheckMonitorDirectory(directory);
}

}  // namespace quillbrook
