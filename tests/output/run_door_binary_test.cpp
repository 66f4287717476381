// "@RUNDOOR:" in the header screen of a real run of the door.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "bbs_home/bbs_home.h"
#include "platform/files/file_test_support.h"
#include "support/run_binary.h"
#include "support/test_text.h"

namespace quillbrook {
namespace {

class RunDoorBinaryTest : public ::testing::Test {
 protected:
  // Lays out a whole BBS on disk: the door's own settings and header screen under DOOR, and the
  // configuration, upload log and the program to run under BBS.
  RunDoorBinaryTest() {
    home.MakeDirectory("BBS");
    home.Write("DOOR/QUILLBY.INI",
               "[report]\r\nFrame=@X08\r\nNumber=@X0B\r\nName=@X0F\r\nToday=@X0A\r\n"
               "Yesterday=@X02\r\nGone=@X0C\r\nTotal=@X0E\r\nBytes=@X0D\r\nNoUploads=@X0E\r\n"
               ";\r\n;\r\nIntro=Counting...\r\nNone=Nothing new here.\r\nPause=No\r\nPrompt=\r\n");
    home.Write("DOOR/quillby.ans", "Before@RUNDOOR:news@After\r\n");
    bbs_home::WriteRecords(home / "BBS/CONFER.CFG",
                           std::vector{bbs_home::MakeConference("Main Board", "C:\\BBS\\")});
    bbs_home::WriteRecords(home / "BBS/bramblix.dat", std::vector<UploadLogRecord>{});
    SystemConfigRecord config = bbs_home::SampleSystemConfig();
    // Door 1 is listed as "NEWS" with level 10, while the header screen asks for "news" and the
    // script's file is in small letters, so a run also depends on case being ignored.
    config.SetText(config_field::DoorName(1), "NEWS");
    config.SetByte(config_field::DoorSecurity(1), 10);
    bbs_home::WriteRecords(home / "BBS/EXPRESS.CF2", std::vector{config});
    // The script leaves its argument count and first argument in the file "ran", so that file's
    // existence shows that it ran, and its contents show how it was called.
    std::string script = home.Write(
        "BBS/news", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + home / "ran" + "'\n");
    chmod(script.c_str(), 0755);
  }
  // The drop file is written afresh for each run, so a test sets the caller's level and name here;
  // its DA2 ending goes with the node in "-N2".
  testing::BinaryRun RunWithSecurity(uint16_t level, std::string_view userName = "SAMPLE CALLER") {
    DropFileRecord drop = bbs_home::SampleDropFile();
    drop.SetWord(drop_field::kSecurityLevel, level);
    drop.SetText(drop_field::kUserName, userName);
    bbs_home::WriteRecords(home / "BBS/PCEDOOR.DA2", std::vector{drop});
    return testing::RunDoorBinary(
        {"-N2"}, {{"PCEXPRESS", "C:\\BBS"}, {"QUILLBROOK_DRIVE_C", home.path()}}, home / "DOOR");
  }

  file_test::ScratchDirectory home;
};

TEST_F(RunDoorBinaryTest, AListedDoorRunsWithTheNodeDigitWhenTheCallerMayUseIt) {
  testing::BinaryRun run = RunWithSecurity(10);
  EXPECT_EQ(run.exitCode, 0);
  // One argument, the digit of node 2. The screen's text before and after the macro joins up with
  // nothing left between.
  EXPECT_EQ(testing::ReadFileBytes(home / "ran"), "1|2");
  EXPECT_NE(testing::ReadableOutput(run.output).find("\nBeforeAfter\n"), std::string::npos) << run.output;
}

TEST_F(RunDoorBinaryTest, ACallerBelowTheDoorsLevelRunsNothing) {
  // Level 9 is one below the door's 10, and the test above runs it at exactly 10, so the two pin
  // the limit as inclusive. The refusal is silent: the header still reads "BeforeAfter".
  testing::BinaryRun run = RunWithSecurity(9);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(home / "ran"));
  EXPECT_NE(testing::ReadableOutput(run.output).find("\nBeforeAfter\n"), std::string::npos) << run.output;
}

// The greeting shows the caller's name as a value: a name that reads like a
// macro runs nothing and is shown as written.
TEST_F(RunDoorBinaryTest, ACallerNamedLikeTheMacroRunsNothing) {
  // This header replaces the one with the macro, so the caller's name is the only place left that
  // could start the script. Level 10 would allow it, so a missing "ran" file cannot be put down to
  // security.
  home.Write("DOOR/quillby.ans", "Header\r\n");
  testing::BinaryRun run = RunWithSecurity(10, "@RUNDOOR:NEWS@");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(home / "ran"));
  EXPECT_NE(testing::ReadableOutput(run.output).find("\nWelcome back, @RUNDOOR:NEWS@...\n"),
            std::string::npos)
      << run.output;
}

}  // namespace
}  // namespace quillbrook
