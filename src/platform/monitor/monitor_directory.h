#pragma once
// Where the node monitors meet the doors: one directory per user, private to
// that user, holding a socket node<N> for each running node.
#include <string>

#include "platform/system/environment.h"

namespace quillbrook {

// QUILLBROOK_MONITOR_DIR, else $XDG_RUNTIME_DIR/quillbrook, else
// /tmp/quillbrook-<uid>.
std::string MonitorDirectoryPath(const Environment& environment, unsigned uid);
std::string NodeSocketPath(const std::string& directory, int node);

// Makes the directory (mode 0700) when it is missing and checks that it is
// fit to hold the sockets: a real directory, not a symlink, owned by this
// user and closed to group and others. Empty when it is; else why not, as
// one line for the sysop.
std::string PrepareMonitorDirectory(const std::string& directory);
// The same checks without making anything. A monitor about to connect may
// also trust a directory of root's, which could reach it anyway.
std::string CheckMonitorDirectory(const std::string& directory, bool rootMayOwn = false);

}  // namespace quillbrook
