/*
 * Starts the monitor in web mode as a child process, takes the address apart that it prints, and
 * speaks plain HTTP to its port over loopback. The constructor fills url first and derives origin,
 * port and token from it; the port is what HttpExchange connects to, and its answer is what
 * HttpStatus reads.
 */
#include "support/web_monitor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace quillbrook::testing {

WebMonitor::WebMonitor(const std::string& monitorDirectory, const std::string& where) {
  DoorStart start;
  start.program = QUILLBROOK_MONITOR_BINARY;
  start.arguments = {"--web", where};
  start.environment = {{"QUILLBROOK_MONITOR_DIR", monitorDirectory}};
  start.currentDirectory = "/";
  process = std::make_unique<DoorProcess>(start);
  // A wait that fails leaves url empty, which is what Started() tests, and port stays 0.
  if (!process->WaitForOutput("token=") || !process->WaitForOutput("\n")) return;
  const size_t at = process->output.find("http://");
  if (at == std::string::npos) return;
  url = process->output.substr(at, process->output.find('\n', at) - at);
  const size_t path = url.find('/', 7);
  origin = url.substr(0, path);
  port = std::stoi(origin.substr(origin.rfind(':') + 1));
  token = url.substr(url.find("token=") + 6);
}

WebMonitor::~WebMonitor() {
  if (process) End();
}

int WebMonitor::End() {
  process->Signal(SIGTERM);
  const int code = process->Wait(10000);
  return code;
}

std::string HttpExchange(int port, const std::string& request, int timeoutMs) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      // The time limit covers the whole exchange: a server that goes on sending in pieces is cut
      // off here, with what has come so far.
      if (left.count() <= 0) break;
      pollfd ready{fd, POLLIN, 0};
      // Once something came, a pause means the answer is whole.
      if (poll(&ready, 1, answer.empty() ? static_cast<int>(left.count()) : 300) <= 0) break;
      char bytes[4096];
      const ssize_t count = recv(fd, bytes, sizeof bytes, 0);
      if (count <= 0) break;
      answer.append(bytes, static_cast<size_t>(count));
    }
  }
  close(fd);
  return answer;
}

int HttpStatus(const std::string& answer) {
  // An empty or shorter answer compares unequal and gives 0.
  if (answer.compare(0, 5, "HTTP/") != 0) return 0;
  const size_t space = answer.find(' ');
  return space == std::string::npos ? 0 : std::atoi(answer.c_str() + space + 1);
}

}  // namespace quillbrook::testing
