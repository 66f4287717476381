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
#include "platform/monitor/monitor_directory.h"
#include "platform/system/program_options.h"
#include "web/web_view.h"

namespace {

constexpr const char* kUsage =
    "usage: quillbrook-monitor [NODE]\n"
    "       quillbrook-monitor --web [ADDRESS:]PORT\n"
    "  without NODE: list the nodes that run now, each with its board and BBS home\n"
    "  NODE 0-9: show that node's local screen here and type on its keyboard;\n"
    "  Ctrl-] detaches and leaves the door running\n"
    "  --web: serve every node to a browser on ADDRESS (127.0.0.1 unless named) and\n"
    "  PORT (0: a free one) until ended; prints the address to open, with its token\n"
    "  --help, -h: this text; --version: the version\n"
    "Exit code: 0 listed, detached or the door ended; 1 no such node, a refused\n"
    "monitor directory or a lost connection; 2 a wrong argument.\n";

// --web [ADDRESS:]PORT: the nodes the listing shows, in a browser.
int ServeWeb(const std::string& where) {
  using namespace quillbrook;
  std::string why;
  const std::optional<WebAddress> address = ParseWebAddress(where, why);
  if (!address) return RefuseArgument("quillbrook-monitor", "--web " + where + ": " + why);
  ProcessEnvironment environment;
  NodeDirectories directories = FindNodeDirectories(environment, geteuid());
  // Before the first door has made its directory, the web view makes it
  // and watches it.
  if (directories.usable.empty() && !directories.anyThere) {
    why = PrepareMonitorDirectory(MonitorDirectoryPath(environment, geteuid()));
    directories = FindNodeDirectories(environment, geteuid());
  }
  if (directories.usable.empty()) {
    std::fprintf(stderr, "quillbrook-monitor: %s\n", SafeText(why.empty() ? directories.refusal : why).c_str());
    return 1;
  }
  return RunWebView(directories.usable, [&](int node) { return DirectoryOfNode(directories, node); }, *address,
                    environment);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillbrook;
  signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (!arguments.empty() && arguments[0] == "--web") {
    if (arguments.size() != 2) return RefuseArgument("quillbrook-monitor", "--web wants one [ADDRESS:]PORT");
    return ServeWeb(arguments[1]);
  }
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
