#pragma once
// The door binary on a sample home for a remote call, its caller at the
// other end of a socketpair (descriptor 5 of the door), its node's monitor
// socket in the given directory: a node as the node monitor's tests and
// benchmarks watch it.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "support/door_home.h"
#include "support/line_end.h"
#include "support/report_home.h"

namespace quillbrook::testing {

struct DoorOnSocket {
  // header replaces the sample's quillby.ans when given; without the pause
  // the door ends once it has shown the report.
  DoorOnSocket(const std::string& monitorDirectory, int node, const std::string& caller,
               const std::string& header = "", bool pause = true)
      : home(bbs_home::SampleCall{.node = node, .remote = true, .userName = caller}) {
    if (!header.empty()) home.home.Write("DOOR/quillby.ans", header);
    if (!pause) home.home.Write("DOOR/QUILLBY.INI", kReportSettings);
    int sockets[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets);
    home.environment["QUILLBROOK_COM1"] = "fd:5";
    home.environment["QUILLBROOK_MONITOR_DIR"] = monitorDirectory;
    DoorStart start = home.Start();
    start.inherited = {{5, sockets[1]}};
    started = std::chrono::steady_clock::now();
    process = std::make_unique<DoorProcess>(start);
    close(sockets[1]);
    line = std::make_unique<LineEnd>(sockets[0]);
  }
  // The sample's closing prompt has come to the caller.
  bool AtPause(int timeoutMs = 20000) { return line->ReadUntil("Press any key to return to the board...", timeoutMs); }

  SampleHome home;
  std::chrono::steady_clock::time_point started;
  std::unique_ptr<DoorProcess> process;
  std::unique_ptr<LineEnd> line;
};

}  // namespace quillbrook::testing
