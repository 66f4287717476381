// The call log of the door binary, on the real clock: ten nodes that end at
// once append whole lines, one start and one end per call; the system log
// gets the same lines, facility user, ident quillbrook; a log that cannot
// be written costs one line on standard error and nothing of the call.
#include <fcntl.h>
#include <sys/stat.h>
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

TEST_F(CallLogBinaryTest, SystemLogGetsTheLinesAsUserInfoFromQuillbrook) {
  testing::SystemLogTap listener(home / "log.socket");
  if (!listener.Unavailable().empty()) GTEST_SKIP() << listener.Unavailable();
  environment["QUILLBROOK_LOG"] = "syslog";
  testing::DoorStart start = Start();
  listener.Route(start);
  testing::DoorProcess door(start);
  EXPECT_EQ(door.Wait(), 0) << door.output;
  std::vector<std::string> messages = listener.ReceiveFrom(door.Pid(), 2);
  std::vector<std::string> ours;
  const std::regex fromDoor(R"(<14>.*quillbrook\[(\d+)\]: (node 1 .*))");
  for (const std::string& message : messages) {
    std::smatch match;
    if (std::regex_match(message, match, fromDoor)) ours.push_back(match[2]);
  }
  ASSERT_EQ(ours.size(), 2u) << ::testing::PrintToString(messages);
  EXPECT_EQ(ours[0], "node 1 start: caller SAMPLE CALLER, line local");
  EXPECT_EQ(ours[1].rfind("node 1 end: exit code 0, report shown, 4", 0), 0u) << ours[1];
}

}  // namespace
}  // namespace quillbrook
