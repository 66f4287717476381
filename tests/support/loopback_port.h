#pragma once
// Loopback TCP for the tests of the recipes that serve the door on a port:
// a port to serve on, a caller's connection, and where a program is on PATH.
#include <string>

namespace quillbrook::testing {

// A loopback port that was free a moment ago (another program may take it
// before the server binds it: a server that fails to listen is started
// again on another).
int FreeLoopbackPort();
// A connection to 127.0.0.1:port, or -1.
int ConnectToLoopback(int port);
// The program's path through PATH; empty when it is not there.
std::string ProgramPath(const std::string& name);

}  // namespace quillbrook::testing
