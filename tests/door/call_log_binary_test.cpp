// The call log of the door binary, on the real clock: ten nodes that end at
// once append whole lines, one start and one end per call; the system log
// gets the same lines, facility user, ident quillbrook; a log that cannot
// be written costs one line on standard error and nothing of the call.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "bbs_home/bbs_home.h"
#include "support/caller_end.h"
#include "support/door_process.h"
#include "support/pty_pair.h"
#include "support/report_home.h"
#include "support/std_regex.h"
#include "support/test_text.h"

namespace quillbrook {
namespace {

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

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
  const std::regex start(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d node (\d) start: caller CALLER (\d), line local)");
  const std::regex end(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d node (\d) end: exit code 0, report shown, )"
                       R"(4[45] minutes written back, length 0:00:\d\d)");
  std::map<int, int> starts, ends;
  for (const std::string& line : LinesOf(log)) {
    std::smatch match;
    if (std::regex_match(line, match, start) && match[1] == match[2]) {
      EXPECT_EQ(ends[std::stoi(match[1])], 0) << "an end before the start: " << line;
      ++starts[std::stoi(match[1])];
    } else if (std::regex_match(line, match, end)) {
      ++ends[std::stoi(match[1])];
    } else {
      ADD_FAILURE() << "not a whole line of the log: " << line;
    }
  }
  for (int n = 0; n < 10; ++n) {
    EXPECT_EQ(starts[n], 1) << n;
    EXPECT_EQ(ends[n], 1) << n;
  }
}

// A remote call whose caller hangs up at the closing pause: the end line
// has the ending's exit code and reason, and the minutes written back.
TEST_F(CallLogBinaryTest, TheEndLineTellsTheEndingOfARemoteCall) {
  environment["QUILLBROOK_LOG"] = LogPath();
  home.Write("DOOR/QUILLBY.INI", testing::kPausingSettings);
  testing::PtyPair pty = testing::OpenPtyPair();
  drop.SetByte(drop_field::kLocalCall, 0);
  drop.SetByte(drop_field::kComPort, 2);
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

// A datagram socket where syslog(3) sends. Where /dev/log is missing the
// test makes it there; where a system log has it, the door runs in a mount
// namespace of its own with the test's socket bound over it.
class SystemLogListener {
 public:
  explicit SystemLogListener(const std::string& path) : path_(path) {
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    unlink(path.c_str());
    bound_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~SystemLogListener() {
    if (fd_ >= 0) close(fd_);
    if (bound_) unlink(path_.c_str());
  }
  bool Bound() const { return bound_; }
  // The messages that came within the time, each whole.
  std::vector<std::string> Receive(size_t count, int timeoutMs = 10000) {
    std::vector<std::string> messages;
    while (messages.size() < count) {
      pollfd ready{fd_, POLLIN, 0};
      if (poll(&ready, 1, timeoutMs) <= 0) break;
      char buffer[2048];
      ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
      if (got > 0) messages.emplace_back(buffer, static_cast<size_t>(got));
    }
    return messages;
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool bound_ = false;
};

TEST_F(CallLogBinaryTest, SystemLogGetsTheLinesAsUserInfoFromQuillbrook) {
  if (geteuid() != 0) GTEST_SKIP() << "the system log's socket can be taken over by root alone";
  const bool systemLogThere = access("/dev/log", F_OK) == 0;
  if (systemLogThere && access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "no unshare for a mount namespace";
  const std::string socketPath = systemLogThere ? home / "log.socket" : "/dev/log";
  SystemLogListener listener(socketPath);
  ASSERT_TRUE(listener.Bound());
  environment["QUILLBROOK_LOG"] = "syslog";
  testing::DoorStart start = Start();
  if (systemLogThere) {
    start.arguments.insert(start.arguments.begin(),
                           {"-m", "--propagation", "private", "sh", "-c",
                            "mount --bind \"$0\" /dev/log && exec \"$@\"", socketPath, start.program});
    start.program = "/usr/bin/unshare";
  }
  testing::DoorProcess door(start);
  EXPECT_EQ(door.Wait(), 0) << door.output;
  // Another program's message may come between (where the test holds the
  // machine's /dev/log, any program's: tmux's utempter of a test running
  // beside it); the door's are the ones with its ident and its process.
  std::vector<std::string> messages, ours;
  const std::regex fromDoor(R"(<14>.*quillbrook\[(\d+)\]: (node 1 .*))");
  while (ours.size() < 2) {
    const std::vector<std::string> next = listener.Receive(1);
    if (next.empty()) break;
    messages.push_back(next[0]);
    std::smatch match;
    if (std::regex_match(next[0], match, fromDoor)) ours.push_back(match[2]);
  }
  ASSERT_EQ(ours.size(), 2u) << ::testing::PrintToString(messages);
  EXPECT_EQ(ours[0], "node 1 start: caller SAMPLE CALLER, line local");
  EXPECT_EQ(ours[1].rfind("node 1 end: exit code 0, report shown, 4", 0), 0u) << ours[1];
}

}  // namespace
}  // namespace quillbrook
