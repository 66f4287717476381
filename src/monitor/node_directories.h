#pragma once
// The monitor directories this monitor watches: QUILLBROOK_MONITOR_DIR
// alone, else the user's own and the shared one of a BBS run as a service
// (monitor_directory.h), each taken only when it is fit to trust.
#include <string>
#include <vector>

#include "platform/system/environment.h"

namespace quillbrook {

struct NodeDirectories {
  std::vector<std::string> usable;  // in the order they are searched
  // Why the first directory that is there may not be watched, else why the
  // first is not there: the answer when none is usable.
  std::string refusal;
  bool anyThere = false;  // some directory exists, usable or not
};

NodeDirectories FindNodeDirectories(const Environment& environment, unsigned uid);
// Where to attach to the node: the first usable directory that holds its
// socket, else the first usable one (which then says the node is not running).
std::string DirectoryOfNode(const NodeDirectories& directories, int node);

}  // namespace quillbrook
