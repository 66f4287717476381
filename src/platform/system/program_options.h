#pragma once
// The two options every program of the project answers as Linux programs
// do, before anything else: --help (the usage on standard output) and
// --version (the name and the version), each with exit code 0.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrook {

enum class ProgramOption { kHelp, kVersion };

// The first argument that is exactly "--help" or "--version".
std::optional<ProgramOption> FindProgramOption(const std::vector<std::string>& arguments);

// "quillbrook 1.0.0"
std::string VersionLine(std::string_view program);

// Writes the usage or the version line to standard output; gives the exit
// code, 0, or 1 when standard output would not take it.
int AnswerProgramOption(ProgramOption option, std::string_view program, std::string_view usage);

}  // namespace quillbrook
