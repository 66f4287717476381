// make_bbs_home's command line, the drop file it writes for a call, and
// the program on a directory that already holds files.
#include "bbs_home/sample_call.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "bbs_home/bbs_home.h"
#include "support/run_binary.h"
#include "support/scratch_directory.h"
#include "support/test_text.h"

namespace quillbrook {
namespace {

using bbs_home::ParseHomeCommand;

// Parser tests feed ParseHomeCommand's result into SampleCallDropFile and read single fields back
// from the record, so an option is checked by its effect on the drop file and not by the parsed
// struct. Builder tests run the built program through RunBuilder instead, because exit code,
// message and the files left on disk are what they judge. Every test makes its own command or
// scratch directories, so they share no state and may run in any order.
TEST(HomeCommand, OptionsDescribeTheCallInTheDropFile) {
  std::string error;
  auto command = ParseHomeCommand({"--remote", "--com-port", "3", "--name", "ADA BYRON", "--minutes", "25",
                                   "--security", "100", "--no-ansi", "--node", "4", "/tmp/x"},
                                  error);
  // This must stop the test on failure, since the lines below dereference command; the parser's
  // message is printed as the reason.
  ASSERT_TRUE(command) << error;
  EXPECT_EQ(command->directory, "/tmp/x");
  DropFileRecord drop = bbs_home::SampleCallDropFile(command->call);
  EXPECT_EQ(drop.Byte(drop_field::kLocalCall), 0);
  EXPECT_EQ(drop.Byte(drop_field::kComPort), 3);
  EXPECT_EQ(drop.Text(drop_field::kUserName), "ADA BYRON");
  EXPECT_EQ(drop.Integer(drop_field::kMinutesLeft), 25);
  EXPECT_EQ(drop.Word(drop_field::kSecurityLevel), 100);
  EXPECT_EQ(drop.Byte(drop_field::kAnsiCaller), 0);
  EXPECT_EQ(drop.Byte(drop_field::kCallerNode), 4);
}

TEST(HomeCommand, WithoutOptionsALocalAnsiCallOnNodeOne) {
  std::string error;
  auto command = ParseHomeCommand({"home"}, error);
  ASSERT_TRUE(command) << error;
  DropFileRecord drop = bbs_home::SampleCallDropFile(command->call);
  // The only argument is the directory, so these three values come from the defaults: 1 here,
  // where --remote in the test above gives 0.
  EXPECT_EQ(drop.Byte(drop_field::kLocalCall), 1);
  EXPECT_EQ(drop.Byte(drop_field::kAnsiCaller), 1);
  EXPECT_EQ(drop.Byte(drop_field::kCallerNode), 1);
}

TEST(HomeCommand, BadArgumentsAreNamed) {
  // The arguments come without a program name, and the error is the whole message, compared for
  // equality.
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  // Limits are tried just outside: port 9 where 8 is the highest, and a name of 31 characters
  // where 30 fit. In "a 1 b" the directory and node are already taken, so "b" is one too many;
  // "--minutes" stands last, so no value follows it.
  const Case cases[] = {
      {{}, "the home directory is missing"},
      {{"a", "1", "b"}, "too many arguments"},
      {{"a", "12"}, "the node is a digit 0 to 9, not \"12\""},
      {{"--com-port", "9", "a"}, "--com-port takes a number from 1 to 8, not \"9\""},
      {{"--security", "x", "a"}, "--security takes a number from 0 to 255, not \"x\""},
      {{"a", "--minutes"}, "--minutes needs a value"},
      {{"--name", std::string(31, 'N'), "a"}, "--name takes at most 30 characters"},
      {{"--fossil", "a"}, "unknown option --fossil"},
  };
  for (const Case& c : cases) {
    // A fresh string for each case, so a message left by the previous one cannot pass for this
    // one's.
    std::string error;
    EXPECT_FALSE(ParseHomeCommand(c.arguments, error));
    EXPECT_EQ(error, c.error);
  }
}

// What make_bbs_home printed on standard output and standard error, and its
// exit code.
testing::BinaryRun RunBuilder(const std::string& arguments) {
  // The arguments reach the shell as written: a caller may pass several words and must quote paths
  // itself.
  return testing::RunShell("'" QUILLBROOK_BUILD_DIR "/make_bbs_home' " + arguments + " 2>&1");
}

// A directory that holds anything may be a BBS home in use: its drop file
// and log are replaced only with --force. An empty one is written at once.
TEST(HomeBuilder, DirectoryThatIsNotEmptyIsRefusedUnlessForced) {
  testing::ScratchDirectory home;
  ASSERT_EQ(RunBuilder("'" + home.path() + "' 1").exitCode, 0);
  // These texts replace what the first run wrote, so any rewrite by the refused run shows as
  // changed content.
  home.Write("BBS/PCEDOOR.DA1", "the BBS's own drop file");
  home.Write("BBS/" + std::string(kUploadLogName), "the BBS's own log");
  testing::BinaryRun refused = RunBuilder("'" + home.path() + "' 1");
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.output.find(home.path() + " is not empty; nothing was written"), std::string::npos)
      << refused.output;
  EXPECT_NE(refused.output.find("--force"), std::string::npos);
  EXPECT_EQ(testing::ReadFileBytes(home / "BBS/PCEDOOR.DA1"), "the BBS's own drop file");
  EXPECT_EQ(testing::ReadFileBytes(home / ("BBS/" + std::string(kUploadLogName))), "the BBS's own log");
  testing::BinaryRun forced = RunBuilder("--force '" + home.path() + "' 1");
  EXPECT_EQ(forced.exitCode, 0) << forced.output;
  EXPECT_EQ(testing::ReadFileBytes(home / "BBS/PCEDOOR.DA1").size(), DropFileRecord::kSize);
}

// A link planted where the home has a file or a directory would let the
// builder overwrite whatever it points at: it is refused, even with --force.
TEST(HomeBuilder, SymbolicLinksInTheHomeAreNeverFollowed) {
  const std::vector<std::string> plantedPaths = {"BBS/PCEDOOR.DA1", "BBS/" + std::string(kUploadLogName),
                                                 "DOOR/QUILLBY.INI", "BBS", "UPLOADS/MAIN"};
  for (const std::string& planted : plantedPaths) {
    SCOPED_TRACE(planted);
    testing::ScratchDirectory home, elsewhere;
    const std::string victim = elsewhere.Write("victim", "not the builder's");
    std::filesystem::path link = home / planted;
    // The parents are real directories, which leaves the planted path as the only link in the
    // home.
    std::filesystem::create_directories(link.parent_path());
    // A dot in the path marks a file: "BBS/PCEDOOR.DA1" gets a link to the victim, "UPLOADS/MAIN"
    // one to the whole directory.
    if (planted.find('.') != std::string::npos) {
      std::filesystem::create_symlink(victim, link);
    } else {
      std::filesystem::create_directory_symlink(elsewhere.path(), link);
    }
    testing::BinaryRun run = RunBuilder("--force '" + home.path() + "' 1");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find(link.string() + " is a symbolic link"), std::string::npos) << run.output;
    EXPECT_EQ(testing::ReadFileBytes(victim), "not the builder's");
    // The victim must still be the only entry; this catches a new file made through a directory
    // link, which leaves the victim's text untouched.
    std::vector<std::filesystem::path> there(std::filesystem::directory_iterator(elsewhere.path()), {});
    EXPECT_EQ(there.size(), 1u);
    // is_symlink looks at the link itself, so this fails if the builder swapped it for a real file
    // or directory.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
  }
}

}  // namespace
}  // namespace quillbrook
