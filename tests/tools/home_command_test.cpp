// make_bbs_home's command line and the drop file it writes for a call.
#include "bbs_home/sample_call.h"

#include <gtest/gtest.h>

#include "bbs_home/bbs_home.h"

namespace quillbrook {
namespace {

using bbs_home::ParseHomeCommand;

TEST(HomeCommand, OptionsDescribeTheCallInTheDropFile) {
  std::string error;
  auto command = ParseHomeCommand({"--remote", "--com-port", "3", "--name", "ADA BYRON", "--minutes", "25",
                                   "--security", "100", "--no-ansi", "--node", "4", "/tmp/x"},
                                  error);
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
  EXPECT_EQ(drop.Byte(drop_field::kLocalCall), 1);
  EXPECT_EQ(drop.Byte(drop_field::kAnsiCaller), 1);
  EXPECT_EQ(drop.Byte(drop_field::kCallerNode), 1);
}

TEST(HomeCommand, BadArgumentsAreNamed) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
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
    std::string error;
    EXPECT_FALSE(ParseHomeCommand(c.arguments, error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace quillbrook
