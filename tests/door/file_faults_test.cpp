// The door's file logic when the disk lets it down: opens, locks, reads,
// seeks and writes failed at chosen calls through a fault-injecting file
// system over a real sample home.
#include <gtest/gtest.h>

#include "bbs_home/bbs_home.h"
#include "call/exit.h"
#include "door/bbs_records.h"
#include "platform/files/file_test_support.h"
#include "platform/files/files_linux.h"
#include "platform/system/program_end.h"
#include "report/report_run.h"
#include "report/upload_log.h"
#include "support/door_fixture.h"
#include "support/faulty_file_system.h"
#include "support/test_text.h"

namespace quillbrook {
namespace {

using testing::Fault;
using testing::FileCall;

// Two bytes that both change when five minutes pass: 259 = 0x0103 becomes
// 254 = 0x00FE, so a write that stops between them leaves a third value.
constexpr int16_t kMinutesAtStart = 259;
constexpr int16_t kMinutesAtEnd = 254;

class FileFaultsTest : public ::testing::Test {
 protected:
  FileFaultsTest() {
    bbs_home::WriteSampleHome(home.path(), 1, QUILLBROOK_SOURCE_DIR "/samples");
    environment.values["QUILLBROOK_DRIVE_C"] = home.path();
    environment.values["PCEXPRESS"] = "C:\\BBS";
    DropFileRecord drop = bbs_home::SampleDropFile();
    drop.SetInteger(drop_field::kMinutesLeft, kMinutesAtStart);
    drop.SetByte(drop_field::kLocalCall, 1);
    bbs_home::WriteRecords(DropPath(), std::vector{drop});
    dropAtStart = testing::ReadFileBytes(DropPath());
    configAtStart = testing::ReadFileBytes(home / "BBS/EXPRESS.CF1");
  }
  std::string DropPath() const { return home / "BBS/PCEDOOR.DA1"; }

  // The main sequence and the exit handling as the door binary runs them,
  // without the process-wide signal handlers; five minutes pass in the run.
  int RunReportHere() {
    file_test::CurrentDirectoryGuard inDoorDirectory(home / "DOOR");
    int exitCode = 0;
    std::optional<RunTimeError> error;
    try {
      RunReport(door, {"-N1"});
    } catch (const ProgramEnd& end) {
      exitCode = end.exitCode;
    } catch (const RunTimeError& trapped) {
      error = trapped;
    }
    clock.now.minute += 5;
    return DoorExit(door, exitCode, error);
  }
  // The drop file holds either its old bytes or the whole new record.
  void ExpectDropFileOldOrWhole(int16_t expectedMinutes) {
    std::string now = testing::ReadFileBytes(DropPath());
    ASSERT_EQ(now.size(), dropAtStart.size());
    DropFileRecord onDisk;
    std::copy(now.begin(), now.end(), onDisk.bytes.begin());
    EXPECT_EQ(onDisk.Integer(drop_field::kMinutesLeft), expectedMinutes);
    onDisk.SetInteger(drop_field::kMinutesLeft, kMinutesAtStart);
    EXPECT_EQ(std::string(onDisk.bytes.begin(), onDisk.bytes.end()), dropAtStart);
    EXPECT_EQ(testing::ReadFileBytes(home / "BBS/EXPRESS.CF1"), configAtStart);
  }
  bool TrappedErrorShown() const {
    return console.written.find("PCEKiT has trapped a runtime error") != std::string::npos;
  }

  file_test::ScratchDirectory home;
  file_test::MapEnvironment environment;
  LinuxFileSystem disk{environment};
  testing::FaultyFileSystem files{disk};
  testing::FakeClock clock;
  testing::FakeLocalConsole console;
  testing::FakeKeyboard keyboard;
  testing::FakeProgramLauncher launcher;
  testing::FakeSerialLineLayer lines;
  testing::FakeSysopConsole sysop;
  Door door{Platform{files, clock, environment, console, keyboard, launcher, lines, sysop}};
  std::string dropAtStart, configAtStart;
};

// A lock that another program holds past the 21 immediate attempts is
// waited out for 2 s in pauses of 50 ms; any other failure is not waited
// for. What is not written is said, with the file and the reason.
TEST_F(FileFaultsTest, WriteBackLeavesTheDropFileAsItWasOrWritesItWhole) {
  struct Case {
    const char* name;
    Fault fault;
    int16_t minutesAfter;
    uint64_t pausedMs;   // in the wait for a lock
    const char* reason;  // of the report; none when written
  } cases[] = {
      {"every open refused", {FileCall::kOpen, "PCEDOOR", 1, -1}, kMinutesAtStart, 0,
       "DOS error 5 (File access denied)"},
      {"20 opens refused, the 21st works", {FileCall::kOpen, "PCEDOOR", 1, 20}, kMinutesAtEnd, 0, nullptr},
      {"every lock refused", {FileCall::kLock, "PCEDOOR", 1, -1}, kMinutesAtStart, 2000,
       "another program holds it locked"},
      {"lock released in the wait", {FileCall::kLock, "PCEDOOR", 1, 30}, kMinutesAtEnd, 9 * 50, nullptr},
      {"positioning fails", {FileCall::kSeek, "PCEDOOR", 1, -1, 25}, kMinutesAtStart, 0, "DOS error 25"},
      {"the record cannot be read again", {FileCall::kRead, "PCEDOOR", 1, 1, 30}, kMinutesAtStart, 0,
       "DOS error 30"},
      {"disk full, nothing written", {FileCall::kWrite, "PCEDOOR", 1, 1, 101}, kMinutesAtStart, 0,
       "DOS error 101 (Disk write error)"},
      {"disk full in the middle of the minutes",
       {FileCall::kWrite, "PCEDOOR", 1, 1, 101, drop_field::kMinutesLeft + 1},
       kMinutesAtStart, 0, "DOS error 101 (Disk write error)"},
      {"disk full after the minutes", {FileCall::kWrite, "PCEDOOR", 1, 1, 101, 1500}, kMinutesAtStart, 0,
       "DOS error 101 (Disk write error)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bbs_home::WriteBytes(DropPath(), dropAtStart);
    testing::FaultyFileSystem faulty(disk);
    Door run{Platform{faulty, clock, environment, console, keyboard, launcher, lines, sysop}};
    run.flags.homeDirectory = "C:\\BBS\\";
    run.flags.nodeNumber = 1;
    LoadDropFile(run);
    ASSERT_TRUE(run.flags.dropFileRead);
    clock.now.minute += 5;
    faulty.Add(c.fault);
    const uint64_t slept = clock.TotalSleptMs();
    std::optional<std::string> report = WriteBackRecords(run);
    clock.now.minute -= 5;
    EXPECT_GT(faulty.failures, 0);
    ExpectDropFileOldOrWhole(c.minutesAfter);
    EXPECT_NEAR(static_cast<double>(clock.TotalSleptMs() - slept), static_cast<double>(c.pausedMs), 60);
    if (!c.reason) {
      EXPECT_FALSE(report) << *report;
      continue;
    }
    ASSERT_TRUE(report);
    EXPECT_EQ(*report, "The drop file C:\\BBS\\PCEDOOR.DA1 (" + DropPath() + ") was not written back: " +
                           c.reason + ". Not saved: minutes left 254.");
  }
}

// Read failures that the door does not test for are trapped run-time errors:
// the error screen, exit code 0, and the caller's minutes written back.
TEST_F(FileFaultsTest, ReadFailuresAreTrappedAndTheMinutesWrittenBack) {
  struct Case {
    const char* name;
    Fault fault;
  } cases[] = {
      {"upload log read", {FileCall::kRead, kUploadLogName, 1, 1, 30}},
      {"conference file read", {FileCall::kRead, "CONFER.CFG", 2, 1, 30}},
      {"conference file positioning", {FileCall::kSeek, "CONFER.CFG", 1, 1, 25}},
      {"settings file open", {FileCall::kOpen, "quillby.ini", 1, -1, 5}},
      {"settings file read", {FileCall::kRead, "quillby.ini", 1, 1, 30}},
      {"header display file read", {FileCall::kRead, "quillby.a", 1, 1, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bbs_home::WriteBytes(DropPath(), dropAtStart);
    console.written.clear();
    testing::FaultyFileSystem faulty(disk);
    Door run{Platform{faulty, clock, environment, console, keyboard, launcher, lines, sysop}};
    faulty.Add(c.fault);
    file_test::CurrentDirectoryGuard inDoorDirectory(home / "DOOR");
    std::optional<RunTimeError> error;
    try {
      RunReport(run, {"-N1"});
    } catch (const RunTimeError& trapped) {
      error = trapped;
    } catch (const ProgramEnd&) {
    }
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->number, c.fault.dosError);
    clock.now.minute += 5;
    EXPECT_EQ(DoorExit(run, 0, error), 0);
    clock.now.minute -= 5;
    EXPECT_NE(console.written.find("PCEKiT has trapped a runtime error"), std::string::npos);
    ExpectDropFileOldOrWhole(kMinutesAtEnd);
  }
}

// A log that stays locked by its writer is waited out by 501 open attempts;
// then the report is left out and the run still ends normally.
TEST_F(FileFaultsTest, LogLockedThroughEveryAttemptEndsWithoutAReport) {
  files.Add({FileCall::kLock, kUploadLogName, 1, -1});
  EXPECT_EQ(RunReportHere(), 0);
  size_t attempts = 0;
  for (const std::string& call : files.calls) attempts += call == "Lock C:\\BBS\\" + std::string(kUploadLogName) + " failed";
  EXPECT_EQ(attempts, 501u);
  std::string text = testing::ReadableOutput(console.written);
  EXPECT_NE(text.find("Welcome back"), std::string::npos);
  EXPECT_EQ(text.find(" | 001 |"), std::string::npos) << text;
  EXPECT_FALSE(TrappedErrorShown());
  ExpectDropFileOldOrWhole(kMinutesAtEnd);
}

}  // namespace
}  // namespace quillbrook
