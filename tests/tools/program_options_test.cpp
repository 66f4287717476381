// Every program answers --help with its usage on standard output and
// --version with its name and version, both with exit code 0 and nothing on
// standard error, before it reads anything of a BBS home.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "quillbrook_version.h"
#include "support/run_binary.h"

namespace quillbrook {
namespace {

// Standard output alone; standard error goes to a marker so that any of it
// shows in the output.
testing::BinaryRun RunProgram(const std::string& program, const std::string& option) {
  const std::string command = "cd / && env -i '" + std::string(QUILLBROOK_BUILD_DIR) + "/" + program + "' " +
                              option + " </dev/null 2>&1 >&3 3>&- | sed 's/^/STDERR: /' >&3 3>&-";
  return testing::RunShell("{ " + command + "; } 3>&1");
}

constexpr const char* kPrograms[] = {"quillbrook", "quillbrook-monitor", "quillbrook-check", "make_bbs_home"};

TEST(ProgramOptions, HelpAndVersionOnStandardOutputWithExitCodeZero) {
  for (const std::string program : kPrograms) {
    SCOPED_TRACE(program);
    testing::BinaryRun version = RunProgram(program, "--version");
    EXPECT_EQ(version.output, program + " " + kQuillbrookVersion + "\n");
    EXPECT_EQ(version.exitCode, 0);
    testing::BinaryRun help = RunProgram(program, "--help");
    EXPECT_EQ(help.output.rfind("usage: " + program, 0), 0u) << help.output;
    EXPECT_NE(help.output.find("--version"), std::string::npos) << help.output;
    EXPECT_EQ(help.output.find("STDERR"), std::string::npos) << help.output;
    EXPECT_EQ(help.exitCode, 0);
  }
}

// The door answers the two options wherever they stand, even after a switch
// it would take; a one-letter switch it does not know is still passed over,
// so -h runs the door (here without a home: the missing drop file).
TEST(ProgramOptions, DoorAnswersTheLongOptionsAndPassesOverMinusH) {
  testing::BinaryRun late = RunProgram("quillbrook", "-N1 --version");
  EXPECT_EQ(late.output, std::string("quillbrook ") + kQuillbrookVersion + "\n");
  testing::BinaryRun minusH = RunProgram("quillbrook", "-h -L");
  EXPECT_NE(minusH.output.find("STDERR: quillbrook: "), std::string::npos) << minusH.output;
  EXPECT_EQ(minusH.output.find("usage:"), std::string::npos) << minusH.output;
}

}  // namespace
}  // namespace quillbrook
