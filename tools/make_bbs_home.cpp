// make_bbs_home [OPTION...] DIR [NODE]: writes a sample BBS home whose
// uploads are dated today and yesterday (--help lists the options).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "bbs_home/bbs_home.h"
#include "bbs_home/sample_call.h"
#include "platform/system/program_options.h"

#ifndef QUILLBROOK_SAMPLES_DIR
#define QUILLBROOK_SAMPLES_DIR "samples"
#endif

namespace {

// Installed, the samples lie in ../share/quillbrook beside bin; in the build
// tree they are the source's samples.
std::string SamplesDirectory() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    std::filesystem::path installed = program.parent_path().parent_path() / "share" / "quillbrook";
    if (std::filesystem::exists(installed / "QUILLBY.INI", error)) return installed.string();
  }
  return QUILLBROOK_SAMPLES_DIR;
}

// A directory that holds anything may be a BBS home in use: its drop file
// and upload log are not replaced unless asked.
bool HoldsFiles(const std::string& directory) {
  std::error_code error;
  std::filesystem::directory_iterator entries(directory, error);
  return !error && entries != std::filesystem::directory_iterator();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillbrook::bbs_home;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (auto option = quillbrook::FindProgramOption(arguments, quillbrook::HelpSwitches::kLongAndMinusH)) {
    return quillbrook::AnswerProgramOption(*option, "make_bbs_home", kHomeCommandHelp);
  }
  std::string error;
  std::optional<HomeCommand> command = ParseHomeCommand(arguments, error);
  if (!command) return quillbrook::RefuseArgument("make_bbs_home", error);
  if (!command->force && HoldsFiles(command->directory)) {
    std::fprintf(stderr,
                 "make_bbs_home: %s is not empty; nothing was written (--force writes the sample "
                 "home over what is there)\n",
                 command->directory.c_str());
    return 1;
  }
  try {
    WriteSampleHome(command->directory, command->call, SamplesDirectory());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_bbs_home: %s\n", e.what());
    return 1;
  }
  return 0;
}
