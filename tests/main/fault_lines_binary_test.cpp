// Broken homes and command lines on the door binary: each fault also goes
// to standard error as one line that names its cause, while the exit code
// and what the caller and the local screen get stay as they were.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "bbs_home/bbs_home.h"
#include "support/control_free.h"
#include "support/door_process.h"
#include "report/upload_log.h"
#include "support/report_home.h"
#include "support/test_text.h"

namespace quillbrook {
namespace {

struct FaultCase {
  const char* name;
  // Runs on a fresh home before the door starts. It may change files, the environment or the
  // arguments, which arrive holding just "-N1".
  std::function<void(testing::ReportHome&, std::vector<std::string>&)> breakIt;
  std::vector<std::string> errorLine;  // substrings of the one line on standard error
  int exitCode;
  const char* output;  // on standard output (the local screen, or the caller's line on stdio)
  const char* logEnd;  // the call log's end line, "" when no call starts
};

void RemoteOn(testing::ReportHome& home, const std::string& line) {
  home.MakeCallRemote();
  home.WriteDropFile();
  home.environment["QUILLBROOK_COM1"] = line;
}

const FaultCase kCases[] = {
    {"DriveUnset", [](auto& h, auto&) { h.environment.erase("QUILLBROOK_DRIVE_C"); },
     {"quillbrook: no drop file: C:\\BBS\\PCEDOOR.DA1", "QUILLBROOK_DRIVE_C is unset, so C: is /"}, 0,
     "Error: No dropfile found!", "exit code 0, no drop file"},
    {"WrongNode", [](auto&, auto& arguments) { arguments = {"-N2"}; },
     {"no drop file: C:\\BBS\\PCEDOOR.DA2 (", "not found", "this is node 2; drop files there: PCEDOOR.DA1"}, 0,
     "Error: No dropfile found!", "node 2 end: exit code 0, no drop file"},
    {"DropFileShort", [](auto& h, auto&) { h.home.Write("BBS/PCEDOOR.DA1", std::string(100, 'x')); },
     {"PCEDOOR.DA1 (", "100 bytes, shorter than one record of"}, 0, "Error: No dropfile found!", "no drop file"},
    {"DropFileADirectory",
     [](auto& h, auto&) {
       std::filesystem::remove(h.home / "BBS/PCEDOOR.DA1");
       std::filesystem::create_directory(h.home / "BBS/PCEDOOR.DA1");
     },
     {"PCEDOOR.DA1 (", "a directory where the file should be"}, 0, "Error: No dropfile found!", "no drop file"},
    {"NoSettings", [](auto& h, auto&) { std::filesystem::remove(h.home / "DOOR/QUILLBY.INI"); },
     {"quillbrook: no settings file: QUILLBY.INI (", "/DOOR/QUILLBY.INI): not found in the door's directory"}, 0,
     "QUILLBY.INI not found!", "exit code 0, no settings file"},
    {"NoUploadLog", [](auto& h, auto&) { std::filesystem::remove(h.home / ("BBS/" + std::string(kUploadLogName))); },
     {"quillbrook: no upload log: C:\\BBS\\bramblix.dat (", "/BBS/bramblix.dat): not found"}, 0,
     "BRAMBLIX.DAT not found!", "exit code 0, no upload log"},
    // Uploads are logged but there is no conference list: the report goes
    // on as it always did (rows without names, the uploads counted gone).
    {"NoConferenceList",
     [](auto& h, auto&) {
       std::filesystem::remove(h.home / "BBS/CONFER.CFG");
       h.Log({bbs_home::MakeUpload(bbs_home::DateDaysBack(0), 1, "NEW.ZIP")});
     },
     {"quillbrook: no conference list: C:\\BBS\\CONFER.CFG (", "/BBS/CONFER.CFG): not found",
      "the report's rows have no conference names and every upload counts as gone"},
     0, "Counting...", "exit code 0, report shown"},
    {"PlainWord", [](auto&, auto& arguments) { arguments = {"node1"}; },
     {"quillbrook: unknown or incorrect argument \"node1\"", "exit code 1"}, 1,
     "Unknown or incorrect argument on command line.", ""},
    {"LongNode", [](auto&, auto& arguments) { arguments = {"-N12"}; },
     {"quillbrook: invalid node switch \"-N12\"", "exit code 2"}, 2, "Invalid or missing value in -N:", ""},
    {"LineSetButEmpty", [](auto& h, auto&) { RemoteOn(h, ""); },
     {"cannot open the caller's line, ComPort 1", "QUILLBROOK_COM1 is set but empty", "exit code 202"}, 202,
     "Failed to open port...", "exit code 202, the caller's line cannot be opened"},
    {"NotALineName", [](auto& h, auto&) { RemoteOn(h, "fd:x"); },
     {"QUILLBROOK_COM1=fd:x: not a line name: expected a device path, stdio, fd:N, telnet:N or telnet:N,negotiated, optionally ,utf8"},
     202, "Failed to open port...", "exit code 202, the caller's line cannot be opened"},
    {"NoSuchDevice", [](auto& h, auto&) { RemoteOn(h, "/dev/quillbrook-none"); },
     {"QUILLBROOK_COM1=/dev/quillbrook-none: No such file or directory", "exit code 202"}, 202,
     "Failed to open port...", "exit code 202"},
    // A value that would retitle the terminal that shows standard error,
    // with a C1 CSI and a byte that is no UTF-8: shown as text.
    {"HostileLineName", [](auto& h, auto&) { RemoteOn(h, "/dev/x\x1b]2;PWN\x07\xc2\x9b\xff"); },
     {"QUILLBROOK_COM1=/dev/x\xE2\x90\x9B]2;PWN\xE2\x90\x87\xEF\xBF\xBD\xEF\xBF\xBD: No such file or directory"},
     202, "Failed to open port...", "exit code 202"},
    // The caller on standard I/O and no system configuration: the call
    // would run local with no keyboard; it ends at once, and the caller's
    // line gets nothing.
    {"RemoteTurnsLocalOnStandardIo",
     [](auto& h, auto&) {
       RemoteOn(h, "stdio");
       std::filesystem::remove(h.home / "BBS/EXPRESS.CF1");
     },
     {"the drop file says a remote call, but the system configuration", "EXPRESS.CF1",
      "standard I/O is the caller's line; the door ends at once"},
     0, "", "exit code 0, a remote call without the system configuration, on standard I/O"},
};

class FaultLinesBinaryTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultLinesBinaryTest, OneLineOnStandardErrorAndTheRestAsItWas) {
  const FaultCase& c = GetParam();
  testing::ReportHome home;
  home.environment["QUILLBROOK_LOG"] = home.home / "calls.log";
  std::vector<std::string> arguments{"-N1"};
  c.breakIt(home, arguments);
  const std::string errorPath = home.home / "stderr.txt";
  testing::DoorStart start = home.Start(arguments);
  start.standardError = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const auto began = std::chrono::steady_clock::now();
  testing::DoorProcess door(start);
  EXPECT_EQ(door.Wait(), c.exitCode) << door.output;
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
  close(start.standardError);
  const std::string errors = testing::ReadFileBytes(errorPath);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "not one line: " << errors;
  EXPECT_EQ(testing::ControlsIn(errors, "\n"), "");
  for (const std::string& part : c.errorLine) EXPECT_NE(errors.find(part), std::string::npos) << errors;
  if (*c.output) {
    EXPECT_NE(door.output.find(c.output), std::string::npos) << door.output;
  } else {
    EXPECT_EQ(door.output, "");
  }
  EXPECT_EQ(door.output.find("quillbrook:"), std::string::npos) << door.output;
  const std::string log = testing::ReadFileBytes(home.home / "calls.log");
  if (*c.logEnd) {
    EXPECT_NE(log.find(c.logEnd), std::string::npos) << log;
  } else {
    EXPECT_EQ(log, "");
  }
}

// The case's name becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Faults, FaultLinesBinaryTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillbrook
