// quillbrook-check on a sample home as the builder makes it, and on homes
// broken one way each: exit code 1 and a line that names the fault.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "bbs_home/bbs_home.h"
#include "platform/files/file_test_support.h"
#include "support/door_process.h"
#include "support/pty_pair.h"

namespace quillbrook {
namespace {

struct CheckRun {
  int exitCode = -1;
  std::string output;
};

class HomeCheckTest : public ::testing::Test {
 public:
  HomeCheckTest() {
    call.remote = true;
    bbs_home::WriteSampleHome(home.path(), call, std::string(QUILLBROOK_SOURCE_DIR) + "/samples");
    environment = {{"PCEXPRESS", "C:\\BBS"}, {"QUILLBROOK_DRIVE_C", home.path()},
                   {"QUILLBROOK_COM1", pty.slaveName}};
  }

  // Root may write anything, so as root the checker runs as the unprivileged
  // user 65534, from a copy in the home that this user owns.
  CheckRun Check() {
    testing::DoorStart start;
    start.arguments = {"-N1"};
    start.environment = environment;
    start.currentDirectory = home / "DOOR";
    start.program = QUILLBROOK_CHECK_BINARY;
    if (geteuid() == 0) {
      std::string copy = home / "quillbrook-check";
      std::filesystem::copy_file(QUILLBROOK_CHECK_BINARY, copy, std::filesystem::copy_options::overwrite_existing);
      chmod(home.path().c_str(), 0755);
      EXPECT_EQ(chown(home.path().c_str(), 65534, 65534), 0);
      for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
        EXPECT_EQ(chown(entry.path().c_str(), 65534, 65534), 0);
      }
      EXPECT_EQ(chown(pty.slaveName.c_str(), 65534, 65534), 0);
      start.program = "/usr/bin/setpriv";
      start.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", copy, "-N1"};
    }
    testing::DoorProcess checker(start);
    CheckRun run;
    run.exitCode = checker.Wait();
    run.output = checker.output;
    return run;
  }

  file_test::ScratchDirectory home;
  testing::PtyPair pty = testing::OpenPtyPair();
  bbs_home::SampleCall call;
  std::map<std::string, std::string> environment;
};

TEST_F(HomeCheckTest, BuildersRemoteHomeWouldWork) {
  CheckRun run = Check();
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("FAULT"), std::string::npos) << run.output;
  for (const std::string& line :
       {"ok    drop file: C:\\BBS\\PCEDOOR.DA1 -> " + home.path() + "/BBS/PCEDOOR.DA1: opens for reading and writing",
        "ok    conference 3 \"Games\": upload directory C:\\UPLOADS\\GAMES\\ -> " + home.path() +
            "/UPLOADS/GAMES, 3 files",
        "ok    conference list: C:\\BBS\\CONFER.CFG -> " + home.path() + "/BBS/CONFER.CFG: 7 conferences",
        "ok    settings: QUILLBY.INI -> " + home.path() + "/DOOR/QUILLBY.INI: 16 lines",
        "ok    line: ComPort 1, QUILLBROOK_COM1=" + pty.slaveName + ": opens"}) {
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  }
}

struct BrokenHome {
  const char* name;
  std::function<void(HomeCheckTest&)> breakIt;
  const char* faultLine;  // how the line that names the fault begins
  const char* reason;     // and what it says further on
};

class BrokenHomeTest : public HomeCheckTest, public ::testing::WithParamInterface<BrokenHome> {};

void PrintTo(const BrokenHome& c, std::ostream* out) { *out << c.name; }

TEST_P(BrokenHomeTest, FaultIsNamedAndTheCheckFails) {
  GetParam().breakIt(*this);
  CheckRun run = Check();
  EXPECT_EQ(run.exitCode, 1) << run.output;
  size_t line = run.output.find(std::string("FAULT ") + GetParam().faultLine);
  ASSERT_NE(line, std::string::npos) << run.output;
  std::string faultLine = run.output.substr(line, run.output.find('\n', line) - line);
  EXPECT_NE(faultLine.find(GetParam().reason), std::string::npos) << faultLine;
}

const std::string kFifteenLines =
    "[settings]\nFrame=@X08\nNumber=@X0B\nName=@X0F\nToday=@X0A\nYesterday=@X02\nGone=@X0C\n"
    "Total=@X0E\nBytes=@X0D\nNoUploads=@X0E\n;\n;\nIntro=Counting\nNone=Nothing\nPause=Yes\n";

INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenHomeTest,
    ::testing::Values(
        BrokenHome{"DriveWithoutMapping", [](HomeCheckTest& t) { t.environment.erase("QUILLBROOK_DRIVE_C"); },
                   "drop file: C:\\BBS\\PCEDOOR.DA1 -> (no such directory): not found",
                   "(QUILLBROOK_DRIVE_C is unset, so C: is /)"},
        BrokenHome{"UploadDirectoryMissing",
                   [](HomeCheckTest& t) { std::filesystem::remove_all(t.home / "UPLOADS/GAMES"); },
                   "conference 3 \"Games\": upload directory C:\\UPLOADS\\GAMES\\", "does not exist"},
        BrokenHome{"DropFileReadOnly", [](HomeCheckTest& t) { chmod((t.home / "BBS/PCEDOOR.DA1").c_str(), 0444); },
                   "drop file: C:\\BBS\\PCEDOOR.DA1", "cannot be opened for reading and writing"},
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
                   "conference list: C:\\BBS\\CONFER.CFG", "the upload log has "}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quillbrook
