#pragma once
// The options every program of the project answers as Linux programs do,
// before anything else: --help (the usage on standard output) and --version
// (the name and the version), each with exit code 0. The door keeps its
// one-letter switches as they are, so it knows the two long options alone;
// the other programs take -h as help too, and a wrong argument ends them
// with exit code 2.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrook {

enum class ProgramOption { kHelp, kVersion };

enum class HelpSwitches {
  kLongOnly,       // the door: "--help" and "--version" wherever they stand
  kLongAndMinusH,  // the tools: "-h" too, and none of them after "--"
};

// The first argument that asks for the help or the version.
std::optional<ProgramOption> FindProgramOption(const std::vector<std::string>& arguments,
                                               HelpSwitches switches = HelpSwitches::kLongOnly);

// "quillbrook 1.0.0"
std::string VersionLine(std::string_view program);

// Writes the usage or the version line to standard output; gives the exit
// code, 0, or 1 when standard output would not take it.
int AnswerProgramOption(ProgramOption option, std::string_view program, std::string_view usage);

// A tool's answer to a wrong argument: "PROGRAM: WHY (PROGRAM --help lists
// the options)" on standard error, and the exit code for it.
constexpr int kWrongArgumentExitCode = 2;
int RefuseArgument(std::string_view program, std::string_view why);

}  // namespace quillbrook
