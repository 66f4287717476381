#include "monitor/node_directories.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/monitor/monitor_directory.h"

namespace quillbrook {

NodeDirectories FindNodeDirectories(const Environment& environment, unsigned uid) {
  NodeDirectories found;
  std::string missing;
  for (const std::string& directory : MonitorDirectoriesToWatch(environment, uid)) {
    const std::string why = CheckMonitorDirectory(directory, DirectoryUser::kMonitor);
    struct stat status {};
    // One that cannot be looked at (a parent closed to this user) may be there.
    const bool there = lstat(directory.c_str(), &status) == 0 || errno != ENOENT;
    if (why.empty()) {
      found.usable.push_back(directory);
    } else if (there && found.refusal.empty()) {
      found.refusal = why;
    } else if (!there && missing.empty()) {
      missing = why;
    }
    found.anyThere = found.anyThere || there;
  }
  if (found.refusal.empty()) found.refusal = missing;
  return found;
}

std::string DirectoryOfNode(const NodeDirectories& directories, int node) {
  for (const std::string& directory : directories.usable) {
    struct stat socket {};
    if (lstat(NodeSocketPath(directory, node).c_str(), &socket) == 0 && S_ISSOCK(socket.st_mode)) return directory;
  }
  return directories.usable.empty() ? "" : directories.usable.front();
}

}  // namespace quillbrook
