// The door binary from start to end on a BBS home built for each test.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "bbs_home/bbs_home.h"
#include "support/report_home.h"
#include "support/run_binary.h"
#include "support/std_regex.h"
#include "support/test_text.h"

namespace quillbrook {
namespace {

using bbs_home::MakeConference;
using bbs_home::MakeUpload;

// Builds on ReportHome, which supplies the home directory, the sample drop file and Start. A test
// arranges the files first and then calls Run, as often as it likes. Runs in one test share the
// same home, so each sees what the earlier ones left on disk.
class DoorRunTest : public ::testing::Test, public testing::ReportHome {
 protected:
  // Start turns the switches into a full argument list, environment and working directory, and
  // RunDoorBinary returns the exit code and all output. The default -N1 matches PCEDOOR.DA1, the
  // drop file the home starts with.
  testing::BinaryRun Run(std::vector<std::string> arguments = {"-N1"}) {
    testing::DoorStart start = Start(std::move(arguments));
    return testing::RunDoorBinary(start.arguments, start.environment, start.currentDirectory);
  }
};

TEST_F(DoorRunTest, ReportTableForTheCallersConferences) {
  bbs_home::WriteSizedFile(home / "UP/MAIN/NEW.ZIP", 1000);
  bbs_home::WriteSizedFile(home / "UP/MAIN/OLD.ZIP", 234);
  // Conference 1 gets one upload today (1000 bytes) and one yesterday (234), hence a total of 2
  // and 1234 bytes. The record from two days back must be ignored although NEW.ZIP exists;
  // counting it would give 2234. GONE.ZIP has no file, so conference 2 shows it only as gone.
  Log({MakeUpload(bbs_home::DateDaysBack(0), 1, "NEW.ZIP"),
       MakeUpload(bbs_home::DateDaysBack(1), 1, "OLD.ZIP"),
       MakeUpload(bbs_home::DateDaysBack(1), 2, "GONE.ZIP"),
       MakeUpload(bbs_home::DateDaysBack(2), 1, "NEW.ZIP")});
  testing::BinaryRun run = Run();
  EXPECT_EQ(run.exitCode, 0);
  std::string text = testing::ReadableOutput(run.output);
  EXPECT_NE(text.find("\n\nQuillbrook v1.0:\n\nWelcome back, SAMPLE CALLER...\nCounting...\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" | 001 | Main Board           |     1 |     1 |     - |     2 |         1234 |\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("Baud rate"), std::string::npos) << text;  // a transcript has no status bar
  EXPECT_NE(text.find(" | 002 | Second               |     - |     - |     1 |     1 |            - |\n"),
            std::string::npos)
      << text;
}

TEST_F(DoorRunTest, NoUploadsBoxAndMinutesWrittenBack) {
  testing::BinaryRun run = Run();
  EXPECT_EQ(run.exitCode, 0);
  // The text is padded to 73 characters: 17 of message and 56 blanks.
  EXPECT_NE(testing::ReadableOutput(run.output).find(" | Nothing new here." + std::string(56, ' ') + " |\n"),
            std::string::npos)
      << run.output;
  ASSERT_EQ(testing::ReadFileBytes(home / "BBS/PCEDOOR.DA1").size(), DropFileRecord::kSize);
  DropFileRecord after = DropFileOnDisk();
  // The run takes well under a minute; it may straddle a minute boundary.
  int16_t left = after.Integer(drop_field::kMinutesLeft);
  EXPECT_TRUE(left == 45 || left == 44) << left;
  // Putting the starting minutes back lets the next line compare the whole record, so a change to
  // any other byte fails the test.
  after.SetInteger(drop_field::kMinutesLeft, 45);
  EXPECT_EQ(after.bytes, drop.bytes);
}

// The removals add up: the second run lacks the log and the settings, the third lacks the drop
// file as well. Each run must name the newest loss, which fixes the order of the checks as drop
// file, then settings, then log.
TEST_F(DoorRunTest, EachMissingInputHasItsScreen) {
  std::filesystem::remove(home / ("BBS/" + std::string(kUploadLogName)));
  testing::BinaryRun run = Run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(testing::ReadableOutput(run.output).find("Quillbrook v1.0"), std::string::npos);
  EXPECT_NE(testing::ReadableOutput(run.output).find("\n  C:\\BBS\\BRAMBLIX.DAT not found!\n"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("Welcome back"), std::string::npos);

  std::filesystem::remove(home / "DOOR/QUILLBY.INI");
  run = Run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(testing::ReadableOutput(run.output).find("\n  QUILLBY.INI not found!\n"), std::string::npos);

  std::filesystem::remove(home / "BBS/PCEDOOR.DA1");
  run = Run();
  EXPECT_EQ(run.exitCode, 0);
  std::string text = testing::ReadableOutput(run.output);
  // The message is 28 characters long with its line feed, so this position means that nothing
  // follows it.
  EXPECT_EQ(text.rfind("  Error: No dropfile found!\n"), text.size() - 28) << text;
  EXPECT_EQ(text.find('\n'), text.find("______") + 6);  // the banner starts at once
}

TEST_F(DoorRunTest, PartialLogRecordIsTrappedAndTheRecordsStillWrittenBack) {
  // Five bytes are less than one record, so the first read meets the end of the file. The trapped
  // error still ends the door with exit code 0.
  bbs_home::WriteBytes(home / ("BBS/" + std::string(kUploadLogName)), "short");
  testing::BinaryRun run = Run();
  EXPECT_EQ(run.exitCode, 0);
  std::string text = testing::ReadableOutput(run.output);
  EXPECT_NE(text.find("  * PCEKiT has trapped a runtime error."), std::string::npos) << text;
  EXPECT_TRUE(std::regex_search(
      text, std::regex("  I/O ERROR: Disk read error, read past eof on Typed File at [0-9A-F]{4}:[0-9A-F]{4}\n")))
      << text;
  EXPECT_NE(testing::ReadFileBytes(home / "BBS/PCEDOOR.DA1"), "");
}

TEST_F(DoorRunTest, SwitchesPickTheNodeAndEndOnBadArguments) {
  // Only node 5 has its files after the renames, so a welcome proves that the node switch took
  // effect, here in lower case. The second run shows that a later bare -N undoes -N5, as no drop
  // file is found any more.
  std::filesystem::rename(home / "BBS/PCEDOOR.DA1", home / "BBS/PCEDOOR.DA5");
  std::filesystem::rename(home / "BBS/EXPRESS.CF1", home / "BBS/EXPRESS.CF5");
  EXPECT_NE(Run({"-n5", "-Z", "/Lx"}).output.find("Welcome back"), std::string::npos);
  EXPECT_NE(Run({"-N5", "-N"}).output.find("Error: No dropfile found!"), std::string::npos);

  const std::string badArgument =
      "\r\nPCEKiT 2.70: Abnormal termination.\r\nERROR #1 Unknown or incorrect argument on "
      "command line.\r\n\r\nUse /? or -? for help with command line switches...\r\n\r\n";
  const std::string badNode =
      "\r\nPCEKiT 2.70: Abnormal termination.\r\nERROR #2 Invalid or missing value in -N:x. "
      "\"x\" should be 0..9\r\n\r\nUse /? or -? for help with command line switches...\r\n\r\n";
  struct Case {
    // The exit code equals the error number in the message. Arguments are taken in order: "node1"
    // ends the run before "-?" is reached, while the help test below puts "bogus" after the help
    // switch and gets the list. A node needs exactly one digit straight after -N, so both "-N12"
    // and "-N:5" are refused.
    std::vector<std::string> arguments;
    int exitCode;
    std::string output;
  } cases[] = {
      {{"node1"}, 1, badArgument},
      {{"-"}, 1, badArgument},
      {{"node1", "-?"}, 1, badArgument},
      {{"-N12"}, 2, badNode},
      {{"-N:5"}, 2, badNode},
  };
  for (const Case& c : cases) {
    testing::BinaryRun run = Run(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments[0];
    // The raw output is compared in full, so neither a banner nor a report may come before or
    // after the message.
    EXPECT_EQ(run.output, c.output) << c.arguments[0];
  }
}

TEST_F(DoorRunTest, SwitchListEndsWithZeroAndWritesNothingBack) {
  std::string before = testing::ReadFileBytes(home / "BBS/PCEDOOR.DA1");
  for (const char* help : {"-?", "/?"}) {
    testing::BinaryRun run = Run({"-N1", help, "bogus"});
    EXPECT_EQ(run.exitCode, 0);
    std::string text = testing::ReadableOutput(run.output);
    // Position 0 means that the list opens the output; what follows its last line is left
    // unchecked.
    EXPECT_EQ(text.find("\n Valid command line switches for all doors written with PCEKiT Version 2.70\n\n"
                        " -A  Force no ANSI color switch\n -C  Force no carrier checking switch\n"
                        " -D  Force no direct screen writes switch\n -L  Force local mode switch\n"
                        " -I  Force internal ansi emulation switch\n -N  Node number switch\n"
                        " -T  Time limit override switch\n -Q  Local quiet mode switch\n"
                        " -?  This help screen switch\n\n "),
              0u)
        << text;
  }
  // Even the minutes stay as they were, unlike after a normal run.
  EXPECT_EQ(testing::ReadFileBytes(home / "BBS/PCEDOOR.DA1"), before);
}

}  // namespace
}  // namespace quillbrook
