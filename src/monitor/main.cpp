// quillbrook-monitor: lists the running nodes, or watches and steers one.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "monitor/attach.h"
#include "monitor/node_list.h"
#include "platform/monitor/monitor_directory.h"
#include "platform/system/environment_linux.h"
#include "platform/system/program_options.h"
#include "web/web_view.h"

namespace {

// Asked for, the usage is the answer (standard output, 0); after a wrong
// argument it is the complaint (standard error, 1).
int Usage(bool asked) {
  std::fputs("usage: quillbrook-monitor [NODE]\n"
             "       quillbrook-monitor --web [ADDRESS:]PORT\n"
             "  without NODE: list the nodes that run now, each with its board and BBS home\n"
             "  NODE 0-9: show that node's local screen here and type on its keyboard;\n"
             "  Ctrl-] detaches and leaves the door running\n"
             "  --web: serve every node to a browser on ADDRESS (127.0.0.1 unless named) and\n"
             "  PORT (0: a free one) until ended; prints the address to open, with its token\n"
             "  --help, -h: this text; --version: the version\n",
             asked ? stdout : stderr);
  return asked ? 0 : 1;
}

// --web [ADDRESS:]PORT: the nodes of the monitor directory in a browser.
int ServeWeb(const std::string& where) {
  using namespace quillbrook;
  std::string why;
  const std::optional<WebAddress> address = ParseWebAddress(where, why);
  if (!address) {
    std::fprintf(stderr, "quillbrook-monitor: --web %s: %s\n", where.c_str(), why.c_str());
    return Usage(false);
  }
  ProcessEnvironment environment;
  const std::string directory = MonitorDirectoryPath(environment, geteuid());
  // The doors make the directory when the first one starts; the web view
  // watches it from before that.
  why = access(directory.c_str(), F_OK) != 0 ? PrepareMonitorDirectory(directory)
                                             : CheckMonitorDirectory(directory, true);
  if (!why.empty()) {
    std::fprintf(stderr, "quillbrook-monitor: %s\n", why.c_str());
    return 1;
  }
  return RunWebView(directory, *address);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillbrook;
  signal(SIGPIPE, SIG_IGN);
  if (argc == 3 && std::string(argv[1]) == "--web") return ServeWeb(argv[2]);
  const std::string node = argc == 2 ? argv[1] : "";
  if (argc == 2 && (node == "--help" || node == "-h")) return Usage(true);
  if (argc == 2 && node == "--version") return AnswerProgramOption(ProgramOption::kVersion, "quillbrook-monitor", "");
  if (argc > 2) return Usage(false);
  if (argc == 2 && (node.size() != 1 || node[0] < '0' || node[0] > '9')) return Usage(false);
  ProcessEnvironment environment;
  const std::string directory = MonitorDirectoryPath(environment, geteuid());
  if (std::string why = CheckMonitorDirectory(directory, true); !why.empty()) {
    if (argc == 1 && access(directory.c_str(), F_OK) != 0) {
      std::fputs("No node is running.\n", stdout);
      return 0;
    }
    std::fprintf(stderr, "quillbrook-monitor: %s\n", why.c_str());
    return 1;
  }
  if (argc == 1) {
    std::fputs(FormatNodeList(ListNodes(directory)).c_str(), stdout);
    return 0;
  }
  const AttachResult result = AttachToNode(directory, node[0] - '0', STDIN_FILENO, STDOUT_FILENO);
  std::fprintf(result.exitCode == 0 ? stdout : stderr, "%s\n", result.message.c_str());
  return result.exitCode;
}
