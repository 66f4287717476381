/*
 * Finds a help or version request among the arguments, answers it on standard output, and words
 * the refusal of a wrong argument on standard error. Nothing here ends the program: the answering
 * functions return the exit code for their caller to use.
 */
#include "platform/system/program_options.h"

#include <cstdio>

#include "platform/system/printable_text.h"
#include "quillbrook_version.h"

namespace quillbrook {

std::optional<ProgramOption> FindProgramOption(const std::vector<std::string>& arguments, HelpSwitches switches) {
  const bool tool = switches == HelpSwitches::kLongAndMinusH;
  for (const std::string& argument : arguments) {
    // For a tool, {"--", "-h"} gives no option; with kLongOnly the scan goes on past "--" and
    // still finds a later --help.
    if (tool && argument == "--") break;
    if (argument == "--help" || (tool && argument == "-h")) return ProgramOption::kHelp;
    if (argument == "--version") return ProgramOption::kVersion;
  }
  return std::nullopt;
}

std::string VersionLine(std::string_view program) { return std::string(program) + " " + kQuillbrookVersion; }

int AnswerProgramOption(ProgramOption option, std::string_view program, std::string_view usage) {
  const std::string text = option == ProgramOption::kHelp ? std::string(usage) : VersionLine(program) + "\n";
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // Output is buffered, so a full disk may show only at the flush; both results have to be good
  // for a 0.
  return std::fflush(stdout) == 0 && written ? 0 : 1;
}

int RefuseArgument(std::string_view program, std::string_view why) {
  // The reason quotes the argument.
  const std::string line = std::string(program) + ": " + PrintableText(why) + " (" + std::string(program) +
                           " --help lists the options)\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  return kWrongArgumentExitCode;
}

}  // namespace quillbrook
