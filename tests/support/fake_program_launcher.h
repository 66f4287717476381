#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/program_launcher.h"

namespace quillbrook::testing {

// Records the programs it is asked to run and what it was told to watch;
// runs none. Each run ends with the status and door ending set here.
class FakeProgramLauncher : public ProgramLauncher {
 public:
  ProgramOutcome Run(const std::string& program, const std::vector<std::string>& arguments,
                     const ProgramWatch& watch) override {
    runs.push_back({program, arguments});
    watchedLineFds.push_back(watch.lineFd);
    if (onRun) onRun();
    return {result, doorEnding};
  }
  ProgramOutcome RunShell(const ProgramWatch& watch) override {
    return Run("<shell>", {}, watch);
  }
  std::vector<std::pair<std::string, std::vector<std::string>>> runs;
  std::vector<int> watchedLineFds;
  int result = 0;
  SignalEnd doorEnding = SignalEnd::kNone;
  std::function<void()> onRun;  // runs while the program would run
};

}  // namespace quillbrook::testing
