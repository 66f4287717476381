// The call log of the door binary, on the real clock: ten nodes that end at
// once append whole lines, one start and one end per call, paired by the
// door's process id also when calls share a node; the system log gets the
// same lines, facility user, ident quillbrook; a caller's name goes in as
// UTF-8 with its controls shown; a log that cannot be written costs one
// line on standard error and nothing of the call.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <sstream>

#include "bbs_home/bbs_home.h"
#include "support/caller_end.h"
#include "support/control_free.h"
#include "support/door_process.h"
#include "support/pty_pair.h"
#include "support/report_home.h"
#include "support/std_regex.h"
#include "support/system_log_tap.h"
#include "support/test_text.h"

namespace quillbrook {
namespace {

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A name chosen at sign-up: CP437 letters (an e acute, a u umlaut, a cent
// sign that is a CSI to an 8-bit terminal), a title change and a bell.
constexpr const char* kHostileName = "REN\x82 M\x81LLER\x9B\x1b]2;X\x07";
constexpr const char* kHostileNameLogged = "REN\xC3\xA9 M\xC3\xBCLLER\xC2\xA2\xE2\x90\x9B]2;X\xE2\x90\x87";

// "2026-12-25 23:39:54 quillbrook[4242]: " before a line of the file.
constexpr const char* kFileLineStart = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d quillbrook\[(\d+)\]: )";

class CallLogBinaryTest : public ::testing::Test, public testing::ReportHome {
 protected:
  // A local call on the node, its caller named after it.
  void CallOnNode(int n) {
    node = n;
    drop.SetText(drop_field::kUserName, "CALLER " + std::to_string(n));
    WriteDropFile();
    bbs_home::WriteRecords(home / ("BBS/EXPRESS.CF" + std::to_string(n)),
                           std::vector{bbs_home::SampleSystemConfig()});
  }
  std::string LogPath() const { return home / "calls.log"; }
};

TEST_F(CallLogBinaryTest, TenNodesEndingAtOnceAppendWholeLines) {
  environment["QUILLBROOK_LOG"] = LogPath();
  std::vector<std::unique_ptr<testing::DoorProcess>> doors;
  for (int n = 0; n < 10; ++n) {
    CallOnNode(n);
    doors.push_back(std::make_unique<testing::DoorProcess>(Start()));
  }
  for (auto& door : doors) EXPECT_EQ(door->Wait(), 0) << door->output;
  const std::string log = testing::ReadFileBytes(LogPath());
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), '\n');
  const std::regex start(kFileLineStart + std::string(R"(node (\d) start: caller CALLER (\d), line local)"));
  const std::regex end(kFileLineStart + std::string(R"(node (\d) end: exit code 0, report shown, )"
                                                    R"(4[45] minutes written back, length 0:00:\d\d)"));
  std::map<int, int> starts, ends;
  std::map<std::string, int> nodeOf;  // of each process id
  for (const std::string& line : LinesOf(log)) {
    std::smatch match;
    if (std::regex_match(line, match, start) && match[2] == match[3]) {
      EXPECT_EQ(ends[std::stoi(match[2])], 0) << "an end before the start: " << line;
      ++starts[std::stoi(match[2])];
      nodeOf[match[1]] = std::stoi(match[2]);
    } else if (std::regex_match(line, match, end)) {
      ++ends[std::stoi(match[2])];
      EXPECT_EQ(nodeOf.count(match[1]), 1u) << "no start of this process: " << line;
      EXPECT_EQ(nodeOf[match[1]], std::stoi(match[2])) << line;
    } else {
      ADD_FAILURE() << "not a whole line of the log: " << line;
    }
  }
  for (int n = 0; n < 10; ++n) {
    EXPECT_EQ(starts[n], 1) << n;
    EXPECT_EQ(ends[n], 1) << n;
  }
  std::set<std::string> pids;
  for (auto& door : doors) pids.insert(std::to_string(door->Pid()));
  for (const auto& [pid, n] : nodeOf) EXPECT_EQ(pids.count(pid), 1u) << "not a door's process id: " << pid;
}

// Three calls on one node at once (a BBS that lets a second caller onto a
// busy node): each door's start and end carry its process id, so each
// start has its own end.
TEST_F(CallLogBinaryTest, CallsOnOneNodePairUpByTheirProcessIds) {
  environment["QUILLBROOK_LOG"] = LogPath();
  home.Write("DOOR/QUILLBY.INI", testing::kPausingSettings);
  std::vector<std::unique_ptr<testing::DoorProcess>> doors;
  for (int i = 0; i < 3; ++i) {
    doors.push_back(std::make_unique<testing::DoorProcess>(Start()));
    ASSERT_TRUE(doors.back()->WaitForOutput("Press a key...")) << doors.back()->output;
  }
  // They end in the other order.
  for (int i = 2; i >= 0; --i) {
    doors[i]->Signal(SIGTERM);
    EXPECT_EQ(doors[i]->Wait(), 0);
  }
  const std::vector<std::string> lines = LinesOf(testing::ReadFileBytes(LogPath()));
  ASSERT_EQ(lines.size(), 6u);
  for (int i = 0; i < 3; ++i) {
    const std::string pid = std::to_string(doors[i]->Pid());
    const std::string tag = " quillbrook[" + pid + "]: node 1 ";
    EXPECT_NE(lines[i].find(tag + "start: caller SAMPLE CALLER"), std::string::npos) << lines[i];
    EXPECT_NE(lines[5 - i].find(tag + "end: exit code 0, "), std::string::npos) << lines[5 - i];
  }
}

// The caller's name as the log keeps it: UTF-8 through the PC's character
// set, its controls as stand-ins, the line one line of text.
TEST_F(CallLogBinaryTest, TheCallersNameGoesInAsUtf8WithoutControls) {
  environment["QUILLBROOK_LOG"] = LogPath();
  drop.SetText(drop_field::kUserName, kHostileName);
  WriteDropFile();
  testing::DoorProcess door(Start());
  EXPECT_EQ(door.Wait(), 0) << door.output;
  const std::string log = testing::ReadFileBytes(LogPath());
  const std::vector<std::string> lines = LinesOf(log);
  ASSERT_EQ(lines.size(), 2u) << log;
  EXPECT_NE(lines[0].find("node 1 start: caller " + std::string(kHostileNameLogged) + ", line local"),
            std::string::npos)
      << lines[0];
  EXPECT_EQ(testing::ControlsIn(log, "\n"), "");
}

// A remote call whose caller hangs up at the closing pause: the end line
// has the ending's exit code and reason, and the minutes written back.
TEST_F(CallLogBinaryTest, TheEndLineTellsTheEndingOfARemoteCall) {
  environment["QUILLBROOK_LOG"] = LogPath();
  home.Write("DOOR/QUILLBY.INI", testing::kPausingSettings);
  testing::PtyPair pty = testing::OpenPtyPair();
  MakeCallRemote(2);
  WriteDropFile();
  environment["QUILLBROOK_COM2"] = pty.slaveName;
  testing::DoorProcess door(Start());
  testing::CallerEnd caller(pty.master);
  ASSERT_TRUE(caller.ReadUntil("Press a key...")) << caller.received << door.output;
  caller.Close();
  EXPECT_EQ(door.Wait(), 99);
  const std::vector<std::string> lines = LinesOf(testing::ReadFileBytes(LogPath()));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(" node 1 start: caller SAMPLE CALLER, line COM2 " + pty.slaveName), std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find(" node 1 end: exit code 99, carrier lost, 4"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find(" minutes written back, length 0:00:"), std::string::npos) << lines[1];
}

// The log's directory is not there: the call runs as without a log, and
// standard error has one line for both lines lost.
TEST_F(CallLogBinaryTest, ALogThatCannotBeWrittenCostsOneLineOnStandardError) {
  environment["QUILLBROOK_LOG"] = home / "gone/calls.log";
  const std::string errorPath = home / "stderr.txt";
  testing::DoorStart start = Start();
  start.standardError = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  testing::DoorProcess door(start);
  EXPECT_EQ(door.Wait(), 0);
  close(start.standardError);
  EXPECT_NE(door.output.find("Nothing new here."), std::string::npos) << door.output;
  EXPECT_EQ(testing::ReadFileBytes(errorPath), "quillbrook: the call log cannot be written, the call goes on without it: " +
                                    (home / "gone/calls.log") + ": No such file or directory\n");
}

// Everything that comes out of a descriptor until its other end is closed
// or nothing more comes within the time.
std::string ReadToTheEnd(int fd, int timeoutMs = 5000) {
  std::string bytes;
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, timeoutMs) <= 0) return bytes;
    char chunk[4096];
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) return bytes;
    bytes.append(chunk, static_cast<size_t>(got));
  }
}

// A caller on standard I/O and a log named as one of the door's own
// descriptors: the log would be the caller's line. Every log that is no
// regular file is refused, in one line on standard error where standard
// error is not the caller's too, and the caller gets the report alone.
TEST_F(CallLogBinaryTest, ALogThatIsNoRegularFileNeverReachesTheCaller) {
  MakeCallRemote();
  WriteDropFile();
  environment["QUILLBROOK_COM1"] = "stdio";
  struct Case {
    const char* log;
    bool pty;               // the caller on a pty, else on a socket
    bool errorIsCallers;    // standard error is the caller's line too (2>&1)
    const char* refusal;    // on standard error, when that is a file
  } cases[] = {
      {"/dev/stdout", false, false, "/dev/stdout is a socket, not a regular file"},
      {"/proc/self/fd/1", false, false, "/proc/self/fd/1 is a socket, not a regular file"},
      {"/dev/stderr", false, true, nullptr},
      {"/dev/stdout", true, false, "/dev/stdout is a terminal or another device, not a regular file"},
      {"/proc/self/fd/0", true, false, "/proc/self/fd/0 is a terminal or another device, not a regular file"},
      {"/dev/stderr", true, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.log) + (c.pty ? " on a pty" : " on a socket"));
    environment["QUILLBROOK_LOG"] = c.log;
    int callers = -1, doors = -1;
    if (c.pty) {
      testing::PtyPair pty = testing::OpenPtyPair();
      callers = pty.master;
      doors = open(pty.slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    } else {
      int pair[2];
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
      callers = pair[0];
      doors = pair[1];
    }
    ASSERT_GE(doors, 0);
    testing::DoorStart start = Start();
    start.standardInput = start.standardOutput = doors;
    const std::string errorPath = home / "stderr.txt";
    start.standardError =
        c.errorIsCallers ? doors : open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    testing::DoorProcess door(start);
    EXPECT_EQ(door.Wait(), 0);
    close(doors);
    if (!c.errorIsCallers) close(start.standardError);
    const std::string received = ReadToTheEnd(callers);
    close(callers);
    EXPECT_NE(received.find("Nothing new here."), std::string::npos) << received;
    EXPECT_EQ(received.find("node 1 start"), std::string::npos) << received;
    EXPECT_EQ(received.find("quillbrook"), std::string::npos) << received;
    if (c.refusal) {
      EXPECT_EQ(testing::ReadFileBytes(errorPath),
                "quillbrook: the call log cannot be written, the call goes on without it: " + std::string(c.refusal) +
                    "; the call log must be a file\n");
    }
  }
}

// A log at the file-size limit (as a full file system): the line that does
// not fit whole is taken out again and told once on standard error; the
// next call's lines start on lines of their own.
TEST_F(CallLogBinaryTest, ALineGoesInWholeOrNotAtAll) {
  environment["QUILLBROOK_LOG"] = LogPath();
  const std::string before = std::string(3039, '=') + "\n";
  home.Write("calls.log", before);
  const std::string errorPath = home / "stderr.txt";
  testing::DoorStart start = Start();
  // 3072 bytes: the drop file (1704) is written back, a line after the
  // 3040 of the log fits only in part. A file-size limit would kill the
  // door where SIGXFSZ is not ignored; the BBS's start ignores it.
  start.arguments.insert(start.arguments.begin(),
                         {"-c", "trap '' XFSZ; exec prlimit --fsize=3072 \"$0\" \"$@\"", start.program});
  start.program = "/bin/sh";
  start.standardError = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  {
    testing::DoorProcess door(start);
    EXPECT_EQ(door.Wait(), 0) << door.output;
  }
  close(start.standardError);
  EXPECT_EQ(testing::ReadFileBytes(LogPath()), before);
  EXPECT_EQ(testing::ReadFileBytes(errorPath),
            "quillbrook: the call log cannot be written, the call goes on without it: " + LogPath() +
                ": File too large (the part of the line that went in was taken out again)\n");
  testing::DoorProcess next(Start());
  EXPECT_EQ(next.Wait(), 0) << next.output;
  const std::string log = testing::ReadFileBytes(LogPath());
  ASSERT_EQ(log.substr(0, before.size()), before);
  const std::vector<std::string> lines = LinesOf(log.substr(before.size()));
  ASSERT_EQ(lines.size(), 2u) << log;
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(kFileLineStart + std::string("node 1 start: .*")))) << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(kFileLineStart + std::string("node 1 end: .*")))) << lines[1];
}

TEST_F(CallLogBinaryTest, SystemLogGetsTheLinesAsUserInfoFromQuillbrook) {
  testing::SystemLogTap listener(home / "log.socket");
  if (!listener.Unavailable().empty()) GTEST_SKIP() << listener.Unavailable();
  environment["QUILLBROOK_LOG"] = "syslog";
  drop.SetText(drop_field::kUserName, kHostileName);
  WriteDropFile();
  testing::DoorStart start = Start();
  listener.Route(start);
  testing::DoorProcess door(start);
  EXPECT_EQ(door.Wait(), 0) << door.output;
  std::vector<std::string> messages = listener.ReceiveFrom(door.Pid(), 2);
  std::vector<std::string> ours;
  const std::regex fromDoor(R"(<14>.*quillbrook\[(\d+)\]: (node 1 .*))");
  for (const std::string& message : messages) {
    std::smatch match;
    if (!std::regex_match(message, match, fromDoor)) continue;
    ours.push_back(match[2]);
    EXPECT_EQ(testing::ControlsIn(message), "");
  }
  ASSERT_EQ(ours.size(), 2u) << ::testing::PrintToString(messages);
  EXPECT_EQ(ours[0], "node 1 start: caller " + std::string(kHostileNameLogged) + ", line local");
  EXPECT_EQ(ours[1].rfind("node 1 end: exit code 0, report shown, 4", 0), 0u) << ours[1];
}

}  // namespace
}  // namespace quillbrook
