// quillbrook-monitor: lists the running nodes, or watches and steers one.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "monitor/attach.h"
#include "monitor/node_list.h"
#include "platform/monitor/monitor_directory.h"
#include "platform/system/environment_linux.h"
#include "platform/system/outside_text.h"
#include "platform/system/program_options.h"

namespace {

// Asked for, the usage is the answer (standard output, 0); after a wrong
// argument it is the complaint (standard error, 1).
int Usage(bool asked) {
  std::fputs("usage: quillbrook-monitor [NODE]\n"
             "  without NODE: list the nodes that run now, each with its board and BBS home\n"
             "  NODE 0-9: show that node's local screen here and type on its keyboard;\n"
             "  Ctrl-] detaches and leaves the door running\n"
             "  --help, -h: this text; --version: the version\n",
             asked ? stdout : stderr);
  return asked ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillbrook;
  signal(SIGPIPE, SIG_IGN);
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
    std::fprintf(stderr, "quillbrook-monitor: %s\n", SafeText(why).c_str());
    return 1;
  }
  if (argc == 1) {
    std::fputs(FormatNodeList(ListNodes(directory)).c_str(), stdout);
    return 0;
  }
  const AttachResult result = AttachToNode(directory, node[0] - '0', STDIN_FILENO, STDOUT_FILENO);
  // A refusal is a door's own words, which may hold anything.
  std::fprintf(result.exitCode == 0 ? stdout : stderr, "%s\n", SafeText(result.message).c_str());
  return result.exitCode;
}
