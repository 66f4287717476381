// quillbrook-check on a sample home as the builder makes it, and on homes
// broken one way each: exit code 1 and a line that names the fault.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "bbs_home/bbs_home.h"
#include "support/door_process.h"
#include "support/pty_pair.h"
#include "support/scratch_directory.h"
#include "support/test_text.h"

namespace quillbrook {
namespace {

// Both members are filled once the checker has ended. The initial -1 matches neither exit code the
// tests expect, 0 or 1.
struct CheckRun {
  int exitCode = -1;
  std::string output;
};

class HomeCheckTest : public ::testing::Test {
 public:
  HomeCheckTest() {
    call.remote = true;
    bbs_home::WriteSampleHome(home.path(), call, std::string(QUILLBROOK_SOURCE_DIR) + "/samples");
    // Maps C: to the scratch home, so C:\BBS\CONFER.CFG is BBS/CONFER.CFG under it. Check() hands
    // the map on as it then stands, so a test may still change it before that call.
    environment = {{"PCEXPRESS", "C:\\BBS"}, {"QUILLBROOK_DRIVE_C", home.path()},
                   {"QUILLBROOK_COM1", pty.slaveName}};
  }

  // Root may write anything, so as root the checker runs as the unprivileged
  // user 65534, from a copy in the home that this user owns.
  CheckRun Check() {
    testing::DoorStart start;
    start.arguments = {"-N1"};
    start.environment = environment;
    // QUILLBY.INI is named without a directory and is expected in DOOR, so the checker has to
    // start there.
    start.currentDirectory = home / "DOOR";
    start.program = QUILLBROOK_CHECK_BINARY;
    // Root would open even the drop file of mode 0444 for writing, and the DropFileReadOnly case
    // would find no fault.
    if (geteuid() == 0) {
      std::string copy = home / "quillbrook-check";
      // The copy comes before the loop below, which then gives it to the unprivileged user with
      // the rest.
      std::filesystem::copy_file(QUILLBROOK_CHECK_BINARY, copy, std::filesystem::copy_options::overwrite_existing);
      chmod(home.path().c_str(), 0755);
      EXPECT_EQ(chown(home.path().c_str(), 65534, 65534), 0);
      // The iterator does not yield the home directory itself, hence the separate chown above.
      // Changing the owner leaves mode 0444 as it is, so a read-only file stays read-only for its
      // new owner.
      for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
        EXPECT_EQ(chown(entry.path().c_str(), 65534, 65534), 0);
      }
      // The pty's device lies outside the home, where the loop does not reach it.
      EXPECT_EQ(chown(pty.slaveName.c_str(), 65534, 65534), 0);
      start.program = "/usr/bin/setpriv";
      // setpriv replaces itself with the copy, so the exit code that Wait() returns is the
      // checker's own.
      start.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", copy, "-N1"};
    }
    testing::DoorProcess checker(start);
    CheckRun run;
    run.exitCode = checker.Wait();
    run.output = checker.output;
    return run;
  }

  testing::ScratchDirectory home;
  // The master stays open while the checker runs: a pty's slave device goes away with its master.
  testing::PtyPair pty = testing::OpenPtyPair();
  bbs_home::SampleCall call;
  std::map<std::string, std::string> environment;
};

TEST_F(HomeCheckTest, BuildersRemoteHomeWouldWork) {
  home.Write("calls.log", "2026-12-25 23:39:54 node 1 start: caller ADA BYRON, line COM1 stdio\n");
  environment["QUILLBROOK_LOG"] = home / "calls.log";
  CheckRun run = Check();
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("FAULT"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("WARN"), std::string::npos) << run.output;
  for (const std::string& line :
       {"ok    drop file: C:\\BBS\\PCEDOOR.DA1 -> " + home.path() + "/BBS/PCEDOOR.DA1: opens for reading and writing",
        "ok    conference 3 \"Games\": upload directory C:\\UPLOADS\\GAMES\\ -> " + home.path() +
            "/UPLOADS/GAMES, 3 files",
        "ok    conference list: C:\\BBS\\CONFER.CFG -> " + home.path() + "/BBS/CONFER.CFG: 7 conferences",
        "ok    settings: QUILLBY.INI -> " + home.path() + "/DOOR/QUILLBY.INI: 16 lines",
        "ok    line: ComPort 1, QUILLBROOK_COM1=" + pty.slaveName + ": opens",
        "ok    call log: QUILLBROOK_LOG=" + home.path() + "/calls.log: a file that can be appended to, 68 bytes",
        std::string("no faults: a run of the door would work\n")}) {
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  }
}

struct BrokenHome {
  const char* name;
  std::function<void(HomeCheckTest&)> breakIt;
  const char* faultLine;  // how the line that names the fault begins
  const char* reason;     // and what it says further on
};

// The fixture's constructor builds a whole home first, so each case starts from a working one and
// breaks a single thing.
class BrokenHomeTest : public HomeCheckTest, public ::testing::WithParamInterface<BrokenHome> {};

// GoogleTest finds this by the argument's namespace and prints the case's name instead of the
// struct's bytes.
void PrintTo(const BrokenHome& c, std::ostream* out) { *out << c.name; }

TEST_P(BrokenHomeTest, FaultIsNamedAndTheCheckFails) {
  GetParam().breakIt(*this);
  CheckRun run = Check();
  EXPECT_EQ(run.exitCode, 1) << run.output;
  size_t line = run.output.find(std::string("FAULT ") + GetParam().faultLine);
  ASSERT_NE(line, std::string::npos) << run.output;
  // Cut at the line's end, so that the reason must stand on the same line as the fault and cannot
  // be met by another one.
  std::string faultLine = run.output.substr(line, run.output.find('\n', line) - line);
  EXPECT_NE(faultLine.find(GetParam().reason), std::string::npos) << faultLine;
}

// The section heading counts as a line, and so does each lone semicolon: 7 in the first row, 8 in
// the second.
const std::string kFifteenLines =
    "[settings]\nFrame=@X08\nNumber=@X0B\nName=@X0F\nToday=@X0A\nYesterday=@X02\nGone=@X0C\n"
    "Total=@X0E\nBytes=@X0D\nNoUploads=@X0E\n;\n;\nIntro=Counting\nNone=Nothing\nPause=Yes\n";

INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenHomeTest,
    ::testing::Values(
        BrokenHome{"DriveWithoutMapping", [](HomeCheckTest& t) { t.environment.erase("QUILLBROOK_DRIVE_C"); },
                   "drop file: C:\\BBS\\PCEDOOR.DA1 -> (no such directory): a directory on the way does not exist",
                   "(QUILLBROOK_DRIVE_C is unset, so C: is /)"},
        // The door's own words for it.
        BrokenHome{"DirectoryWhereTheDropFileShouldBe",
                   [](HomeCheckTest& t) {
                     std::filesystem::remove(t.home / "BBS/PCEDOOR.DA1");
                     std::filesystem::create_directory(t.home / "BBS/PCEDOOR.DA1");
                   },
                   "drop file: C:\\BBS\\PCEDOOR.DA1", ": a directory where the file should be; the door would say"},
        BrokenHome{"UploadDirectoryMissing",
                   [](HomeCheckTest& t) { std::filesystem::remove_all(t.home / "UPLOADS/GAMES"); },
                   "conference 3 \"Games\": upload directory C:\\UPLOADS\\GAMES\\", "does not exist"},
        BrokenHome{"DropFileReadOnly", [](HomeCheckTest& t) { chmod((t.home / "BBS/PCEDOOR.DA1").c_str(), 0444); },
                   "drop file: C:\\BBS\\PCEDOOR.DA1",
                   "cannot be opened: read-only for the door, which opens it for reading and writing"},
        BrokenHome{"SettingsOfFifteenLines",
                   [](HomeCheckTest& t) { t.home.Write("DOOR/QUILLBY.INI", kFifteenLines); },
                   "settings: QUILLBY.INI", "15 lines, the door reads 16"},
        BrokenHome{"UnknownColourCode",
                   [](HomeCheckTest& t) {
                     std::string settings = kFifteenLines + "Prompt=Press a key\n";
                     settings.replace(settings.find("@X0B"), 4, "@X9F");
                     t.home.Write("DOOR/QUILLBY.INI", settings);
                   },
                   "settings line 3 (NumberColor): ", "\"@X9F\" is not a colour code"},
        BrokenHome{"LineThatCannotBeOpened",
                   [](HomeCheckTest& t) { t.environment["QUILLBROOK_COM1"] = t.home / "no-such-tty"; },
                   "line: ComPort 1, QUILLBROOK_COM1=", "(No such file or directory); the door would end with exit code 202"},
        BrokenHome{"NotALineName", [](HomeCheckTest& t) { t.environment["QUILLBROOK_COM1"] = "fd:x"; },
                   "line: ComPort 1, QUILLBROOK_COM1=fd:x",
                   "(not a line name: expected a device path, stdio, fd:N, telnet:N or telnet:N,negotiated, optionally ,utf8)"},
        BrokenHome{"WrongNode",
                   [](HomeCheckTest& t) {
                     std::filesystem::rename(t.home / "BBS/PCEDOOR.DA1", t.home / "BBS/PCEDOOR.DA3");
                   },
                   "drop file: C:\\BBS\\PCEDOOR.DA1", "not found; this is node 1; drop files there: PCEDOOR.DA3"},
        // The log has records: the caller would see rows without names and
        // every upload counted as gone.
        BrokenHome{"ConferenceListMissingWithUploadsLogged",
                   [](HomeCheckTest& t) { std::filesystem::remove(t.home / "BBS/CONFER.CFG"); },
                   "conference list: C:\\BBS\\CONFER.CFG", "the upload log has "},
        // A log the door cannot write costs the sysop the log, never the
        // call; nothing but a regular file is taken, and a FIFO is never
        // opened, so the checker does not wait for a reader.
        BrokenHome{"LogIsADirectory",
                   [](HomeCheckTest& t) {
                     std::filesystem::create_directory(t.home / "logs");
                     t.environment["QUILLBROOK_LOG"] = t.home / "logs";
                   },
                   "call log: QUILLBROOK_LOG=", "/logs: a directory where the file should be"},
        BrokenHome{"LogIsAFifo",
                   [](HomeCheckTest& t) {
                     ASSERT_EQ(mkfifo((t.home / "calls.log").c_str(), 0644), 0);
                     t.environment["QUILLBROOK_LOG"] = t.home / "calls.log";
                   },
                   "call log: QUILLBROOK_LOG=", "/calls.log: a FIFO; the door writes its log only to a regular file"},
        BrokenHome{"LogReadOnly",
                   [](HomeCheckTest& t) {
                     t.home.Write("calls.log", "");
                     chmod((t.home / "calls.log").c_str(), 0444);
                     t.environment["QUILLBROOK_LOG"] = t.home / "calls.log";
                   },
                   "call log: QUILLBROOK_LOG=", "cannot be appended to: Permission denied"},
        BrokenHome{"LogInAMissingDirectory",
                   [](HomeCheckTest& t) { t.environment["QUILLBROOK_LOG"] = t.home / "no-such/calls.log"; },
                   "call log: QUILLBROOK_LOG=", "does not exist, and its directory "}),
    [](const auto& info) { return info.param.name; });

// A conference's name is CP437 from the BBS's file: its letters reach the
// sysop as UTF-8 and its controls as stand-ins.
TEST_F(HomeCheckTest, ConferenceNamesAreShownAsText) {
  std::string list = testing::ReadFileBytes(home / "BBS/CONFER.CFG");
  const size_t games = list.find("Games");
  ASSERT_NE(games, std::string::npos);
  list.replace(games, 5, "G\x82m\x1b\x9b");
  bbs_home::WriteBytes(home / "BBS/CONFER.CFG", list);
  CheckRun run = Check();
  EXPECT_NE(run.output.find("conference 3 \"G\u00e9m\u241b\u00a2\": upload directory"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << run.output;
}

// A log that is not there yet is made by the door at its first call, in a
// directory the door's user may write; relative, it is the door directory's.
TEST_F(HomeCheckTest, LogThatTheDoorWillMakeIsNoFault) {
  environment["QUILLBROOK_LOG"] = "calls.log";
  CheckRun run = Check();
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string line =
      "ok    call log: QUILLBROOK_LOG=" + home.path() + "/DOOR/calls.log: does not exist yet; the door makes it";
  EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists(home / "DOOR/calls.log"));
}

// Every record file the door opens for reading and writing but may not
// write is a fault of its own, and the verdict names them all at once.
TEST_F(HomeCheckTest, VerdictNamesEveryFileTheDoorMayNotWrite) {
  for (const char* file : {"BBS/EXPRESS.CF1", "BBS/CONFER.CFG", "BBS/bramblix.dat"}) {
    chmod((home / file).c_str(), 0444);
  }
  CheckRun run = Check();
  EXPECT_EQ(run.exitCode, 1) << run.output;
  for (const char* fault : {"FAULT system configuration: C:\\BBS\\EXPRESS.CF1", "FAULT conference list: C:\\BBS\\CONFER.CFG",
                            "FAULT upload log: C:\\BBS\\bramblix.dat"}) {
    EXPECT_NE(run.output.find(fault), std::string::npos) << fault << "\n" << run.output;
  }
  const size_t verdict = run.output.find("\nthis user may not write ");
  ASSERT_NE(verdict, std::string::npos) << run.output;
  const std::string line = run.output.substr(verdict + 1);
  EXPECT_NE(line.find("C:\\BBS\\EXPRESS.CF1 (" + home.path() + "/BBS/EXPRESS.CF1), C:\\BBS\\bramblix.dat (" +
                      home.path() + "/BBS/bramblix.dat), C:\\BBS\\CONFER.CFG (" + home.path() + "/BBS/CONFER.CFG): "),
            std::string::npos)
      << line;
  EXPECT_EQ(line.find("PCEDOOR.DA1"), std::string::npos) << line;
  EXPECT_NE(line.find("a system configuration makes the call local"), std::string::npos) << line;
}

// Unset, QUILLBROOK_COM1 leaves the door this machine's first serial port,
// which may be no BBS's line: the checker names it and warns, whether or not
// the port opens here.
TEST_F(HomeCheckTest, UnsetLineVariableWarnsOfTheSerialPortTheDoorOpens) {
  environment.erase("QUILLBROOK_COM1");
  CheckRun run = Check();
  EXPECT_NE(run.output.find("WARN  line: QUILLBROOK_COM1 is unset, so the door opens this machine's serial port "
                            "/dev/ttyS0 for ComPort 1; that is the caller's line only when the call comes in on "
                            "a modem there."),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("line: ComPort 1, QUILLBROOK_COM1 unset, so /dev/ttyS0: "), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(", 1 warning(s)\n"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace quillbrook
