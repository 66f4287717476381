// Every program answers --help with its usage on standard output and
// --version with its name and version, both with exit code 0 and nothing on
// standard error, before it reads anything of a BBS home.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "quillbrook_version.h"
#include "support/run_binary.h"

namespace quillbrook {
namespace {

// Standard output, then standard error with a marker on each of its lines,
// and the program's own exit code.
testing::BinaryRun RunProgram(const std::string& program, const std::string& option) {
  return testing::RunShell("errors=$(mktemp) && cd / && env -i '" + std::string(QUILLBROOK_BUILD_DIR) + "/" +
                           program + "' " + option +
                           " </dev/null 2>\"$errors\"; code=$?; sed 's/^/STDERR: /' \"$errors\"; rm -f \"$errors\";"
                           " exit $code");
}

constexpr const char* kPrograms[] = {"quillbrook", "quillbrook-monitor", "quillbrook-check", "make_bbs_home"};
constexpr const char* kTools[] = {"quillbrook-monitor", "quillbrook-check", "make_bbs_home"};

// The tools take -h as well, also after other arguments; the door's -h is
// tested below.
TEST(ProgramOptions, HelpAndVersionOnStandardOutputWithExitCodeZero) {
  for (const std::string program : kPrograms) {
    SCOPED_TRACE(program);
    testing::BinaryRun version = RunProgram(program, "--version");
    EXPECT_EQ(version.output, program + " " + kQuillbrookVersion + "\n");
    EXPECT_EQ(version.exitCode, 0);
    const bool tool = program != "quillbrook";
    const std::vector<std::string> asks = tool ? std::vector<std::string>{"--help", "-h", "1 -h"}
                                               : std::vector<std::string>{"--help"};
    for (const std::string& asked : asks) {
      SCOPED_TRACE(asked);
      testing::BinaryRun help = RunProgram(program, asked);
      EXPECT_EQ(help.output.rfind("usage: " + program, 0), 0u) << help.output;
      EXPECT_NE(help.output.find("--version"), std::string::npos) << help.output;
      EXPECT_EQ(help.output.find("STDERR"), std::string::npos) << help.output;
      EXPECT_EQ(help.exitCode, 0);
    }
  }
}

// A wrong argument ends a tool with exit code 2 and one line on standard
// error that names it and points to --help; nothing goes to standard output.
TEST(ProgramOptions, WrongArgumentEndsAToolWithTwo) {
  struct Case {
    const char* program;
    const char* arguments;
    const char* why;
  };
  const Case cases[] = {
      {"quillbrook-monitor", "x", "the node is a digit 0 to 9, not \"x\""},
      {"quillbrook-monitor", "12", "the node is a digit 0 to 9, not \"12\""},
      {"quillbrook-monitor", "1 2", "one NODE at most"},
      {"quillbrook-monitor", "--bogus", "the node is a digit 0 to 9, not \"--bogus\""},
      {"quillbrook-check", "node1", "the arguments are the door's switches, such as -N1, not \"node1\""},
      {"quillbrook-check", "-N12", "the node is one digit after -N (-N1), not \"-N12\""},
      {"quillbrook-check", "--bogus", "unknown option --bogus"},
      {"make_bbs_home", "-x home", "unknown option -x"},
      {"make_bbs_home", "", "the home directory is missing"},
      {"make_bbs_home", "--node 12 home", "--node takes a number from 0 to 9, not \"12\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.arguments);
    testing::BinaryRun run = RunProgram(c.program, c.arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.output, std::string("STDERR: ") + c.program + ": " + c.why + " (" + c.program +
                              " --help lists the options)\n");
  }
  for (const std::string program : kTools) {
    // The reason quotes the argument; its control characters are not sent.
    testing::BinaryRun run = RunProgram(program, "\"$(printf '%s\\033]2;y\\007' --)\"");
    EXPECT_EQ(run.exitCode, 2) << program;
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << run.output;
  }
  // The door keeps its own: error 1 for an argument that is no switch.
  EXPECT_EQ(RunProgram("quillbrook", "node1").exitCode, 1);
}

// The door answers the two options wherever they stand, even after a switch
// it would take; a one-letter switch it does not know is still passed over,
// so -h runs the door (here without a home: the missing drop file).
TEST(ProgramOptions, DoorAnswersTheLongOptionsAndPassesOverMinusH) {
  testing::BinaryRun late = RunProgram("quillbrook", "-N1 --version");
  EXPECT_EQ(late.output, std::string("quillbrook ") + kQuillbrookVersion + "\n");
  // Its usage names every exit code a BBS may see.
  const std::string usage = RunProgram("quillbrook", "--help").output;
  for (const char* code : {" 0 normal end", " 1 bad argument", " 2 bad -N", " 99 carrier lost", "202 the line", "134 a FOSSIL",
                           "206 a ComPort", "207 an IRQ"}) {
    EXPECT_NE(usage.find(code), std::string::npos) << code << "\n" << usage;
  }
  testing::BinaryRun minusH = RunProgram("quillbrook", "-h -L");
  EXPECT_NE(minusH.output.find("STDERR: quillbrook: "), std::string::npos) << minusH.output;
  EXPECT_EQ(minusH.output.find("usage:"), std::string::npos) << minusH.output;
}

}  // namespace
}  // namespace quillbrook
