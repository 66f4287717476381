/*
 * Checks how RunProgram hands the caller's line and the screen to another program and takes them
 * back, with fakes that record each call instead of starting anything. A command line is resolved
 * to a host path first, then the line is saved and suspended, the launcher runs, and the line is
 * restored and resumed. A local call skips the line steps, and a door ending reported by the
 * launcher comes out as ProgramEnd.
 */
#include "call/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "call/run_door.h"
#include "output/ending_texts.h"
#include "platform/system/program_end.h"
#include "support/door_fixture.h"
#include "support/fake_serial_line.h"
#include "support/scratch_directory.h"

namespace quillbrook {
namespace {

class RunProgramTest : public ::testing::Test {
 protected:
  RunProgramTest() {
    line = &fx.MakeCallRemote(testing::CarrierWatch::kOff);
    // Neither 0 nor the -1 of a name that resolves to nothing, so a 7 coming back can only be the
    // launcher's own result.
    fx.launcher.result = 7;
    // Copies the calls made so far; line->calls itself goes on growing once the program has
    // returned, so only this copy separates before from after.
    fx.launcher.onRun = [this] { lineCallsAtRun = line->calls; };
  }
  // Joins program and arguments with "|", so that two arguments "a" and "b" read differently from
  // one argument "a b".
  std::vector<std::string> Runs() const {
    std::vector<std::string> runs;
    for (const auto& [program, arguments] : fx.launcher.runs) {
      runs.push_back(program);
      for (const std::string& a : arguments) runs.back() += "|" + a;
    }
    return runs;
  }

  testing::DoorFixture fx;
  Door& door = fx.door;
  testing::FakeSerialLine* line = nullptr;
  std::vector<std::string> lineCallsAtRun;
};

TEST_F(RunProgramTest, TheLineIsSuspendedAroundTheProgram) {
  fx.home.Write("news", "");
  EXPECT_EQ(RunProgram(door, "C:\\NEWS", {"2"}), 7);
  EXPECT_EQ(Runs(), std::vector<std::string>{fx.Path("news") + "|2"});
  EXPECT_EQ(lineCallsAtRun, (std::vector<std::string>{"SavePortState", "SuspendPort(1)"}));
  EXPECT_EQ(line->calls, (std::vector<std::string>{"SavePortState", "SuspendPort(1)",
                                                   "RestorePortState(1)", "ResumePort(1)"}));
  EXPECT_EQ(fx.console.restores, 1);  // the sysop's terminal is the program's meanwhile
}

TEST_F(RunProgramTest, ALocalCallLeavesTheLineAlone) {
  // With a descriptor there to watch, the -1 expected below must come from local mode.
  line->hangUpFd = 42;
  door.flags.localMode = true;
  EXPECT_EQ(RunProgram(door, ""), 7);
  EXPECT_EQ(Runs(), std::vector<std::string>{"<shell>"});
  EXPECT_TRUE(line->calls.empty());
  EXPECT_EQ(fx.launcher.watchedLineFds, std::vector<int>{-1});
}

// The launcher watches the line for the caller hanging up; when the door's
// end stopped the program, the door takes the line and the terminal back
// and ends as that end asks.
TEST_F(RunProgramTest, TheDoorsEndWhileTheProgramRunsEndsTheDoor) {
  struct Case {
    SignalEnd doorEnding;
    int exitCode;
    bool hungUp;
  } cases[] = {
      {SignalEnd::kLostCarrier, 99, false},
      {SignalEnd::kTerminate, 0, true},
  };
  for (const Case& c : cases) {
    testing::DoorFixture run;
    testing::FakeSerialLine& runLine = run.MakeCallRemote(testing::CarrierWatch::kOff);
    runLine.hangUpFd = 42;
    run.door.modem = CreateModem(run.door.port.get(), run.clock);
    run.launcher.doorEnding = c.doorEnding;
    // Stays -1 if RunProgram returns instead of throwing ProgramEnd.
    int exitCode = -1;
    try {
      WithEndingShown(run.door, [&] { RunProgram(run.door, ""); });
    } catch (const ProgramEnd& end) {
      exitCode = end.exitCode;
    }
    EXPECT_EQ(exitCode, c.exitCode);
    EXPECT_EQ(run.launcher.watchedLineFds, std::vector<int>{42});
    // Guards the index below: save, suspend, restore and resume fill places 0 to 3, so the line is
    // back before SetDtr(0) can hang it up.
    ASSERT_GE(runLine.calls.size(), 4u);
    EXPECT_EQ(runLine.calls[3], "ResumePort(1)");
    EXPECT_EQ(std::count(runLine.calls.begin(), runLine.calls.end(), "SetDtr(0)"), c.hungUp ? 1 : 0);
  }
}

TEST_F(RunProgramTest, CommandLinesAndNamesThatResolveToNothing) {
  fx.home.Write("BIN/tool", "");
  EXPECT_EQ(RunProgram(door, "  "), 7);
  // The path matches BIN/tool whatever its case, and the double space yields no empty argument.
  EXPECT_EQ(RunProgram(door, "C:\\bin\\TOOL  a b"), 7);
  EXPECT_EQ(Runs(), (std::vector<std::string>{"<shell>", fx.Path("BIN/tool") + "|a|b"}));
  line->calls.clear();
  // The name is resolved before the line is touched, so a failure leaves no suspended line behind
  // and the launcher still has its two earlier runs.
  EXPECT_EQ(RunProgram(door, "C:\\NODIR\\TOOL"), -1);
  EXPECT_EQ(Runs().size(), 2u);
  EXPECT_TRUE(line->calls.empty());
}

TEST_F(RunProgramTest, ADoorRunKeepsTheCurrentDirectory) {
  door.board.doors[0].name = "NEWS";
  door.flags.nodeNumber = 4;
  fx.home.Write("NEWS", "");
  const std::string elsewhere = fx.home.MakeDirectory("elsewhere");
  // Stands in for a program that changes the directory of the whole process, which RunListedDoor
  // has to undo.
  fx.launcher.onRun = [&] { std::filesystem::current_path(elsewhere); };
  testing::CurrentDirectoryGuard inHome(fx.home.path());
  RunListedDoor(door, "news");
  EXPECT_EQ(Runs(), std::vector<std::string>{fx.Path("NEWS") + "|4"});
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(fx.home.path()));
}

}  // namespace
}  // namespace quillbrook
