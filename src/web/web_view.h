#pragma once
// quillbrook-monitor --web: the nodes of the monitor directory served to a
// browser over HTTP and WebSocket, until an end signal. It is one more
// monitor of each door (attached while a page watches the node, listing
// otherwise), so a page can do what the terminal monitor can and no more.
#include <functional>
#include <string>
#include <vector>

#include "platform/system/environment.h"
#include "web/web_address.h"

namespace quillbrook {

// Listens, prints the address with the token on standard output (and a
// warning on standard error when the address is not loopback), serves until
// SIGTERM, SIGINT or SIGHUP. Gives the program's exit code. The directories
// are the monitor directories watched; directoryOf names the one to find a
// node in. QBDEBUG set in the environment turns the web library's own log
// on, on standard error.
int RunWebView(const std::vector<std::string>& directories, std::function<std::string(int node)> directoryOf,
               const WebAddress& address, const Environment& environment);

}  // namespace quillbrook
