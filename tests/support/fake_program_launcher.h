#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/program_launcher.h"

namespace quillbrook::testing {

// Records the programs it is asked to run; runs none.
class RecordingLauncher : public ProgramLauncher {
 public:
  int Run(const std::string& program, const std::vector<std::string>& arguments) override {
    runs.push_back({program, arguments});
    if (onRun) onRun();
    return result;
  }
  int RunShell() override {
    runs.push_back({"<shell>", {}});
    if (onRun) onRun();
    return result;
  }
  std::vector<std::pair<std::string, std::vector<std::string>>> runs;
  int result = 0;
  std::function<void()> onRun;  // runs while the program would run
};

}  // namespace quillbrook::testing
