#pragma once
// Where the node monitors meet the doors: one directory per user, private to
// that user, holding a socket node<N> for each running node.
#include <string>
#include <vector>

#include "platform/system/environment.h"

namespace quillbrook {

// QUILLBROOK_MONITOR_DIR, else $XDG_RUNTIME_DIR/quillbrook, else
// /tmp/quillbrook-<uid>.
std::string MonitorDirectoryPath(const Environment& environment, unsigned uid);

// The monitor directory of a BBS whose doors run as a service (the runtime
// directory the socket-activated units give them, owned by the BBS's user).
inline constexpr const char* kSharedMonitorDirectory = "/run/quillbrook";

// Where a monitor looks for nodes: QUILLBROOK_MONITOR_DIR alone when it is
// set, else the user's own directory and then the shared one, so that root
// and the BBS's user find a service's nodes without a variable.
std::vector<std::string> MonitorDirectoriesToWatch(const Environment& environment, unsigned uid);
std::string NodeSocketPath(const std::string& directory, int node);

// Makes the directory (mode 0700) when it is missing and checks that it is
// fit to hold the sockets: a real directory, not a symlink, owned by this
// user and closed to group and others. Empty when it is; else why not, as
// one line for the sysop.
std::string PrepareMonitorDirectory(const std::string& directory);
// The same checks without making anything. A monitor about to connect may
// also trust a directory of root's, which could reach it anyway; root's
// monitor trusts one of any user's, since root reaches every user's files
// anyway and takes only that user's doors there (DoorUserAllowed). A
// directory open to group or others is refused to everyone: someone else
// could have put a socket there.
enum class DirectoryUser : uint8_t { kDoor, kMonitor };
std::string CheckMonitorDirectory(const std::string& directory, DirectoryUser user = DirectoryUser::kDoor);

// Whether a door whose process runs as peerUid may be trusted by this
// monitor in that directory: this monitor's own user, root, or the user the
// directory belongs to (which only root's monitor trusts when it is
// another's).
bool DoorUserAllowed(unsigned peerUid, const std::string& directory);

}  // namespace quillbrook
