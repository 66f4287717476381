// The door's file logic when the disk lets it down: opens, locks, reads,
// seeks and writes failed at chosen calls through a fault-injecting file
// system over a real sample home.
#include <gtest/gtest.h>

#include "door/door_records.h"
#include "platform/system/program_end.h"
#include "records/bbs_records.h"
#include "support/file_faults_fixture.h"

namespace quillbrook {
namespace {

using file_faults::FileFaultsTest;
using file_faults::kMinutesAtEnd;
using file_faults::kMinutesAtStart;
using testing::Fault;
using testing::FileCall;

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

}  // namespace
}  // namespace quillbrook
