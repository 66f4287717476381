// "@RUNDOOR:" in the header screen of a real run of the door.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "bbs_home/bbs_home.h"
#include "support/door_process.h"
#include "support/pty_pair.h"
#include "support/run_binary.h"
#include "support/scratch_directory.h"
#include "support/std_regex.h"
#include "support/test_text.h"
#include "support/write_counter.h"

namespace quillbrook {
namespace {

// A BBS home with the door list entry NEWS (security 10) on node 2; the
// door's header screen runs it. The program NEWS is the script given.
void BuildDoorListHome(testing::ScratchDirectory& home, const std::string& newsScript) {
  home.MakeDirectory("BBS");
  home.Write("DOOR/QUILLBY.INI",
             "[report]\r\nFrame=@X08\r\nNumber=@X0B\r\nName=@X0F\r\nToday=@X0A\r\n"
             "Yesterday=@X02\r\nGone=@X0C\r\nTotal=@X0E\r\nBytes=@X0D\r\nNoUploads=@X0E\r\n"
             ";\r\n;\r\nIntro=Counting...\r\nNone=Nothing new here.\r\nPause=No\r\nPrompt=\r\n");
  home.Write("DOOR/quillby.ans", "Before@RUNDOOR:news@After\r\n");
  bbs_home::WriteRecords(home / "BBS/CONFER.CFG",
                         std::vector{bbs_home::MakeConference("Main Board", "C:\\BBS\\")});
  bbs_home::WriteRecords(home / ("BBS/" + std::string(kUploadLogName)), std::vector<UploadLogRecord>{});
  SystemConfigRecord config = bbs_home::SampleSystemConfig();
  config.SetText(config_field::DoorName(1), "NEWS");
  config.SetByte(config_field::DoorSecurity(1), 10);
  bbs_home::WriteRecords(home / "BBS/EXPRESS.CF2", std::vector{config});
  std::string script = home.Write("BBS/news", newsScript);
  chmod(script.c_str(), 0755);
}

std::map<std::string, std::string> DoorListEnvironment(const testing::ScratchDirectory& home) {
  return {{"PCEXPRESS", "C:\\BBS"}, {"QUILLBROOK_DRIVE_C", home.path()}};
}

class RunDoorBinaryTest : public ::testing::Test {
 protected:
  RunDoorBinaryTest() {
    BuildDoorListHome(home, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + home / "ran" + "'\n");
  }
  testing::BinaryRun RunWithSecurity(uint16_t level, std::string_view userName = "SAMPLE CALLER") {
    DropFileRecord drop = bbs_home::SampleDropFile();
    drop.SetWord(drop_field::kSecurityLevel, level);
    drop.SetText(drop_field::kUserName, userName);
    bbs_home::WriteRecords(home / "BBS/PCEDOOR.DA2", std::vector{drop});
    return testing::RunDoorBinary({"-N2"}, DoorListEnvironment(home), home / "DOOR");
  }

  testing::ScratchDirectory home;
};

TEST_F(RunDoorBinaryTest, AListedDoorRunsWithTheNodeDigitWhenTheCallerMayUseIt) {
  testing::BinaryRun run = RunWithSecurity(10);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(testing::ReadFileBytes(home / "ran"), "1|2");
  EXPECT_NE(testing::ReadableOutput(run.output).find("\nBeforeAfter\n"), std::string::npos) << run.output;
}

TEST_F(RunDoorBinaryTest, ACallerBelowTheDoorsLevelRunsNothing) {
  testing::BinaryRun run = RunWithSecurity(9);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(home / "ran"));
  EXPECT_NE(testing::ReadableOutput(run.output).find("\nBeforeAfter\n"), std::string::npos) << run.output;
}

// The greeting shows the caller's name as a value: a name that reads like a
// macro runs nothing and is shown as written.
TEST_F(RunDoorBinaryTest, ACallerNamedLikeTheMacroRunsNothing) {
  home.Write("DOOR/quillby.ans", "Header\r\n");
  testing::BinaryRun run = RunWithSecurity(10, "@RUNDOOR:NEWS@");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(home / "ran"));
  EXPECT_NE(testing::ReadableOutput(run.output).find("\nWelcome back, @RUNDOOR:NEWS@...\n"),
            std::string::npos)
      << run.output;
}

// One remote call on a pty whose header runs NEWS, a door that ignores
// SIGHUP and SIGTERM and stays until it is killed.
struct StubbornDoorCall {
  StubbornDoorCall() : pty(testing::OpenPtyPair()) {
    BuildDoorListHome(home, "#!/bin/sh\ntrap '' HUP TERM\necho $$ > '" + home / "ran" +
                                "'\nwhile :; do sleep 0.1; done\n");
    drop = bbs_home::SampleDropFile();
    drop.SetByte(drop_field::kLocalCall, 0);
    drop.SetByte(drop_field::kComPort, 1);
    drop.SetInteger(drop_field::kMinutesLeft, 45);
    bbs_home::WriteRecords(DropPath(), std::vector{drop});
    testing::DoorStart start;
    start.arguments = {"-N2"};
    start.environment = DoorListEnvironment(home);
    start.environment["QUILLBROOK_COM1"] = pty.slaveName;
    start.currentDirectory = home / "DOOR";
    door = std::make_unique<testing::DoorProcess>(start);
  }
  ~StubbornDoorCall() { CloseLine(); }
  std::string DropPath() const { return home / "BBS/PCEDOOR.DA2"; }
  void CloseLine() {
    if (pty.master >= 0) close(pty.master);
    pty.master = -1;
  }
  // The pid of NEWS once it runs.
  pid_t WaitForNews() {
    for (int i = 0; i < 1000; ++i) {
      std::string pid = testing::ReadFileBytes(home / "ran");
      if (!pid.empty() && pid.back() == '\n') return std::stoi(pid);
      usleep(10000);
    }
    return -1;
  }

  testing::ScratchDirectory home;
  DropFileRecord drop;
  testing::PtyPair pty;
  std::unique_ptr<testing::DoorProcess> door;
};

DropFileRecord DropFileFrom(const std::string& bytes) {
  DropFileRecord record;
  std::copy_n(bytes.begin(), std::min(bytes.size(), DropFileRecord::kSize), record.bytes.begin());
  return record;
}

// While NEWS runs, the first ending of the call (a signal from the BBS or the
// caller hanging up) stops it: after the grace time it is killed, and the
// door ends with the exit code of that first ending, whatever comes a second
// later. The drop file gets the minutes back once, and nothing else in it
// changes.
TEST(StubbornDoorTest, TheFirstEndingOfTheCallStopsTheDoorAndDecidesTheExitCode) {
  constexpr int kCallerHangsUp = 0;
  struct Case {
    int first, second;
    int exitCode;
  } cases[] = {
      {SIGHUP, SIGTERM, 99},
      {SIGTERM, SIGHUP, 0},
      {kCallerHangsUp, SIGTERM, 99},
      {SIGINT, SIGHUP, 0},
  };
  auto end = [](StubbornDoorCall& call, int ending) {
    if (ending == kCallerHangsUp) {
      call.CloseLine();
    } else {
      call.door->Signal(ending);
    }
  };
  // The calls run side by side, so the test takes one grace time.
  std::vector<std::unique_ptr<StubbornDoorCall>> calls;
  for (size_t i = 0; i < std::size(cases); ++i) calls.push_back(std::make_unique<StubbornDoorCall>());
  std::vector<pid_t> news;
  std::vector<std::string> before;
  std::vector<std::unique_ptr<testing::WriteCounter>> writes;
  for (auto& call : calls) {
    news.push_back(call->WaitForNews());
    ASSERT_GT(news.back(), 0) << call->door->output;
    // Only the door's write-back can put the minutes back.
    DropFileRecord zeroed = call->drop;
    zeroed.SetInteger(drop_field::kMinutesLeft, 0);
    bbs_home::WriteRecords(call->DropPath(), std::vector{zeroed});
    before.push_back(testing::ReadFileBytes(call->DropPath()));
    writes.push_back(std::make_unique<testing::WriteCounter>(call->DropPath()));
  }
  const auto firstEnding = std::chrono::steady_clock::now();
  for (size_t i = 0; i < calls.size(); ++i) end(*calls[i], cases[i].first);
  std::vector<int> exitCodes(calls.size());
  std::vector<std::chrono::steady_clock::duration> took(calls.size());
  std::vector<std::thread> waits;
  for (size_t i = 0; i < calls.size(); ++i) {
    waits.emplace_back([&, i] {
      exitCodes[i] = calls[i]->door->Wait();
      took[i] = std::chrono::steady_clock::now() - firstEnding;
    });
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  for (size_t i = 0; i < calls.size(); ++i) end(*calls[i], cases[i].second);
  for (std::thread& wait : waits) wait.join();

  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(took[i]).count();
    std::printf("first ending %d: exit %d after %lld ms\n", cases[i].first, exitCodes[i],
                static_cast<long long>(ms));
    EXPECT_EQ(exitCodes[i], cases[i].exitCode) << calls[i]->door->output;
    EXPECT_GE(ms, 3000);
    EXPECT_LT(ms, 4500);
    EXPECT_EQ(kill(news[i], 0), -1);  // NEWS was killed and reaped
    EXPECT_EQ(writes[i]->Writes(), 1);
    std::string after = testing::ReadFileBytes(calls[i]->DropPath());
    ASSERT_EQ(after.size(), before[i].size());
    DropFileRecord written = DropFileFrom(after);
    int16_t left = written.Integer(drop_field::kMinutesLeft);
    EXPECT_TRUE(left == 45 || left == 44) << left;
    written.SetInteger(drop_field::kMinutesLeft, 0);
    EXPECT_EQ(written.bytes, DropFileFrom(before[i]).bytes);
  }
}

}  // namespace
}  // namespace quillbrook
