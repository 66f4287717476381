#pragma once
// quillbrook-monitor --web as a child process on a monitor directory, with
// the address it printed, and plain HTTP requests to it over loopback.
#include <memory>
#include <string>

#include "support/door_process.h"

namespace quillbrook::testing {

class WebMonitor {
 public:
  // Starts it on 127.0.0.1 and a free port, and waits for its address.
  explicit WebMonitor(const std::string& monitorDirectory, const std::string& where = "0");
  ~WebMonitor();

  bool Started() const { return !url.empty(); }
  // Ends it as a sysop would (SIGTERM); its exit code.
  int End();

  std::string url;     // "http://127.0.0.1:PORT/?token=..." as printed
  std::string origin;  // "http://127.0.0.1:PORT"
  std::string token;
  int port = 0;
  std::unique_ptr<DoorProcess> process;
};

// Sends the request ("GET / HTTP/1.1\r\n...", the blank line included) to
// 127.0.0.1:port and gives what came back until the server closed the
// connection or had nothing more for a moment.
std::string HttpExchange(int port, const std::string& request, int timeoutMs = 5000);
// The status code of the answer ("HTTP/1.1 401 ..." gives 401), 0 for none.
int HttpStatus(const std::string& answer);

}  // namespace quillbrook::testing
