// The report run when the disk lets it down: reads and locks failed at
// chosen calls through a fault-injecting file system over a real sample
// home, and the exit handling after them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "call/exit.h"
#include "platform/system/program_end.h"
#include "report/report_run.h"
#include "report/upload_log.h"
#include "support/file_faults_fixture.h"

namespace quillbrook {
namespace {

using file_faults::FileFaultsTest;
using file_faults::kMinutesAtEnd;
using testing::Fault;
using testing::FileCall;

// The main sequence and the exit handling as the door binary runs them,
// without the process-wide signal handlers; five minutes pass in the run.
int RunReportHere(Door& door, testing::FakeClock& clock, const testing::ScratchDirectory& home) {
  testing::CurrentDirectoryGuard inDoorDirectory(home / "DOOR");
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

bool TrappedErrorShown(const testing::FakeLocalConsole& console) {
  return console.written.find("PCEKiT has trapped a runtime error") != std::string::npos;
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
    testing::CurrentDirectoryGuard inDoorDirectory(home / "DOOR");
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
  EXPECT_EQ(RunReportHere(door, clock, home), 0);
  size_t attempts = 0;
  for (const std::string& call : files.calls) attempts += call == "Lock C:\\BBS\\" + std::string(kUploadLogName) + " failed";
  EXPECT_EQ(attempts, 501u);
  std::string text = testing::ReadableOutput(console.written);
  EXPECT_NE(text.find("Welcome back"), std::string::npos);
  EXPECT_EQ(text.find(" | 001 |"), std::string::npos) << text;
  EXPECT_FALSE(TrappedErrorShown(console));
  ExpectDropFileOldOrWhole(kMinutesAtEnd);
}

}  // namespace
}  // namespace quillbrook
