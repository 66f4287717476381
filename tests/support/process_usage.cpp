/*
 * Reads a process's counters from its directory under /proc, opening the files afresh on each
 * call. Nothing is kept between calls, so the cost of some work is the difference of two calls
 * around it.
 */
#include "support/process_usage.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace quillbrook::testing {

namespace {

std::string ProcPath(pid_t pid) { return "/proc/" + std::to_string(pid); }

}  // namespace

long ProcessField(pid_t pid, const std::string& file, const std::string& field) {
  std::ifstream in(ProcPath(pid) + "/" + file);
  std::string line;
  while (std::getline(in, line)) {
    // The name must start the line and end at the colon, so voluntary_ctxt_switches does not match
    // the nonvoluntary_ctxt_switches line.
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

char ProcessState(pid_t pid) {
  std::ifstream in(ProcPath(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name may itself hold parentheses, so the last one is taken; the state letter
  // follows after a space.
  const size_t end = stat.rfind(')');
  return end == std::string::npos || end + 2 >= stat.size() ? 0 : stat[end + 2];
}

// Fields 14 and 15 of /proc/<pid>/stat, after the command's closing
// parenthesis: user and system time in clock ticks.
double ProcessorSeconds(pid_t pid) {
  std::ifstream in(ProcPath(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (stat.rfind(')') == std::string::npos) return 0;
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  // Counting starts at 3 because the pid and the command were cut off with the parenthesis.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) ticks += std::stol(field);
  }
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The first field of each thread's schedstat: nanoseconds on a processor.
double RunSeconds(pid_t pid) {
  double seconds = 0;
  std::error_code error;
  // With the error code, a process that is gone gives an empty walk and 0 seconds, not an
  // exception.
  for (const auto& task : std::filesystem::directory_iterator(ProcPath(pid) + "/task", error)) {
    std::ifstream in(task.path() / "schedstat");
    long long nanoseconds = 0;
    if (in >> nanoseconds) seconds += static_cast<double>(nanoseconds) * 1e-9;
  }
  return seconds;
}

long ContextSwitches(pid_t pid) {
  return ProcessField(pid, "status", "voluntary_ctxt_switches") +
         ProcessField(pid, "status", "nonvoluntary_ctxt_switches");
}

}  // namespace quillbrook::testing
