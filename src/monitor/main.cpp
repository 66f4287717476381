// quillbrook-monitor: lists the running nodes, or watches and steers one.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "monitor/attach.h"
#include "monitor/node_directories.h"
#include "monitor/node_list.h"
#include "platform/system/environment_linux.h"
#include "platform/system/outside_text.h"
#include "platform/system/program_options.h"

namespace {

constexpr const char* kUsage =
    "usage: quillbrook-monitor [NODE]\n"
    "  without NODE: list the nodes that run now, each with its board and BBS home\n"
    "  NODE 0-9: show that node's local screen here and type on its keyboard;\n"
    "  Ctrl-] detaches and leaves the door running\n"
    "  --help, -h: this text; --version: the version\n"
    "Exit code: 0 listed, detached or the door ended; 1 no such node, a refused\n"
    "monitor directory or a lost connection; 2 a wrong argument.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace quillbrook;
  signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (std::optional<ProgramOption> option = FindProgramOption(arguments, HelpSwitches::kLongAndMinusH)) {
    return AnswerProgramOption(*option, "quillbrook-monitor", kUsage);
  }
  if (arguments.size() > 1) return RefuseArgument("quillbrook-monitor", "one NODE at most");
  const std::string node = arguments.empty() ? "" : arguments[0];
  if (!arguments.empty() && (node.size() != 1 || node[0] < '0' || node[0] > '9')) {
    return RefuseArgument("quillbrook-monitor", "the node is a digit 0 to 9, not \"" + node + "\"");
  }
  ProcessEnvironment environment;
  const NodeDirectories directories = FindNodeDirectories(environment, geteuid());
  if (directories.usable.empty()) {
    if (argc == 1 && !directories.anyThere) {
      std::fputs("No node is running.\n", stdout);
      return 0;
    }
    std::fprintf(stderr, "quillbrook-monitor: %s\n", SafeText(directories.refusal).c_str());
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
  // A refusal is a door's own words, which may hold anything.
  std::fprintf(result.exitCode == 0 ? stdout : stderr, "%s\n", SafeText(result.message).c_str());
  return result.exitCode;
}
