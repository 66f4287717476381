// quillbrook-monitor: lists the running nodes, or watches and steers one.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "monitor/attach.h"
#include "monitor/node_directories.h"
#include "monitor/node_list.h"
#include "platform/system/environment_linux.h"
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
  const NodeDirectories directories = FindNodeDirectories(environment, geteuid());
  if (directories.usable.empty()) {
    if (argc == 1 && !directories.anyThere) {
      std::fputs("No node is running.\n", stdout);
      return 0;
    }
    std::fprintf(stderr, "quillbrook-monitor: %s\n", directories.refusal.c_str());
    return 1;
  }
  if (argc == 1) {
    std::vector<monitor_wire::NodeStatus> nodes;
    for (const std::string& directory : directories.usable) {
      for (const monitor_wire::NodeStatus& status : ListNodes(directory)) nodes.push_back(status);
    }
    std::fputs(FormatNodeList(nodes).c_str(), stdout);
    return 0;
  }
  const AttachResult result =
      AttachToNode(DirectoryOfNode(directories, node[0] - '0'), node[0] - '0', STDIN_FILENO, STDOUT_FILENO);
  std::fprintf(result.exitCode == 0 ? stdout : stderr, "%s\n", result.message.c_str());
  return result.exitCode;
}
