/*
 * Turns the home builder's argument list into a HomeCommand, or into nothing and a reason. One
 * pass from left to right sets the call's fields from the options and gathers the operands; the
 * first wrong option ends it. The operands are checked and applied only after that pass, so they
 * have the last word over the options.
 */
#include "bbs_home/sample_call.h"

#include <charconv>

namespace quillbrook::bbs_home {

// The ranges repeat those of kNumberOptions and the defaults those of SampleCall's initialisers;
// nothing ties them together, so change them in step.
const char* const kHomeCommandHelp =
    "usage: make_bbs_home [OPTION...] DIR [NODE]\n"
    "Writes a sample BBS home in DIR: the BBS files in DIR/BBS, uploads dated\n"
    "today and yesterday under DIR/UPLOADS, the door's settings and header\n"
    "screens in DIR/DOOR. Run the door in DIR/DOOR with QUILLBROOK_DRIVE_C=DIR\n"
    "and PCEXPRESS='C:\\BBS'.\n"
    "\n"
    "  --node N        the node, 0 to 9 (default 1; also the second argument)\n"
    "  --remote        a remote call: the door opens the line of the drop\n"
    "                  file's ComPort, named by QUILLBROOK_COM<n>\n"
    "  --com-port N    the drop file's ComPort, 1 to 8 (default 1)\n"
    "  --name NAME     the caller's name, up to 30 characters (default\n"
    "                  \"SAMPLE CALLER\")\n"
    "  --minutes N     the minutes the caller has left, 0 to 32767 (default 60)\n"
    "  --security N    the caller's security level, 0 to 255 (default 10)\n"
    "  --no-ansi       a caller without ANSI colour (default: ANSI)\n"
    "  --force         write the sample files over a DIR that is not empty\n"
    "                  (without it such a DIR is refused: it may be a BBS\n"
    "                  home in use)\n"
    "  --help, -h      this list\n"
    "  --version       the version\n"
    "  --              what follows is DIR and NODE, even when it begins with -\n"
    "Exit code: 0 the home was written, 1 it was not (DIR not empty, or a file\n"
    "that could not be written), 2 a wrong argument.\n";

namespace {

// The whole text must be the number: "5x" stops early, and an empty text, a leading space or a
// plus sign is an error. A number that parses but lies outside the range has already been stored
// in `value` when this returns false, so callers must drop the result.
bool ParseNumber(const std::string& text, int low, int high, int& value) {
  const char* end = text.data() + text.size();
  auto [stop, problem] = std::from_chars(text.data(), end, value);
  return problem == std::errc() && stop == end && value >= low && value <= high;
}

// `field` points to a member of SampleCall, so one branch of the parser can fill whichever int the
// matching row names.
struct NumberOption {
  const char* name;
  int low, high;
  int SampleCall::*field;
};

constexpr NumberOption kNumberOptions[] = {
    {"--node", 0, 9, &SampleCall::node},
    {"--com-port", 1, 8, &SampleCall::comPort},
    {"--minutes", 0, 32767, &SampleCall::minutesLeft},
    {"--security", 0, 255, &SampleCall::securityLevel},
};

}  // namespace

std::optional<HomeCommand> ParseHomeCommand(const std::vector<std::string>& arguments,
                                            std::string& error) {
  HomeCommand command;
  std::vector<std::string> positional;
  bool operandsOnly = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Moves `i` on to the value, so the loop does not read it again as an option. The next
    // argument is taken whatever it looks like: "--name --force" names the caller "--force".
    auto value = [&]() -> const std::string* {
      if (i + 1 < arguments.size()) return &arguments[++i];
      error = argument + " needs a value";
      return nullptr;
    };
    // After "--" every argument is a directory or the node, even one that
    // begins with "-".
    if (argument == "--" && !operandsOnly) {
      // Only the first "--" is the switch; in "-- --" the second one is the directory.
      operandsOnly = true;
    } else if (operandsOnly || argument == "-" || !argument.starts_with('-')) {
      positional.push_back(argument);
    } else if (argument == "--remote") {
      command.call.remote = true;
    } else if (argument == "--no-ansi") {
      command.call.ansi = false;
    } else if (argument == "--force") {
      command.force = true;
    } else if (argument == "--name") {
      const std::string* name = value();
      if (!name) return std::nullopt;
      if (name->size() > 30) {
        error = "--name takes at most 30 characters";
        return std::nullopt;
      }
      command.call.userName = *name;
    } else {
      const NumberOption* option = nullptr;
      for (const NumberOption& o : kNumberOptions) {
        // Names must match in full, so "--node=3" is an unknown option.
        if (argument == o.name) option = &o;
      }
      if (!option) {
        error = "unknown option " + argument;
        return std::nullopt;
      }
      const std::string* text = value();
      if (!text) return std::nullopt;
      if (!ParseNumber(*text, option->low, option->high, command.call.*(option->field))) {
        error = argument + " takes a number from " + std::to_string(option->low) + " to " +
                std::to_string(option->high) + ", not \"" + *text + "\"";
        return std::nullopt;
      }
    }
  }
  if (positional.empty() || positional.size() > 2) {
    error = positional.empty() ? "the home directory is missing" : "too many arguments";
    return std::nullopt;
  }
  command.directory = positional[0];
  // Runs after the loop, so the second operand beats --node wherever that stood: "--node 3 DIR 5"
  // gives node 5.
  if (positional.size() == 2 && !ParseNumber(positional[1], 0, 9, command.call.node)) {
    error = "the node is a digit 0 to 9, not \"" + positional[1] + "\"";
    return std::nullopt;
  }
  return command;
}

}  // namespace quillbrook::bbs_home
