// Ten nodes of the door started at once on one BBS home while the upload
// tool appends to the log under its write lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "bbs_home/bbs_home.h"
#include "support/door_process.h"
#include "support/report_home.h"
#include "support/std_regex.h"
#include "support/test_text.h"

namespace quillbrook {
namespace {

constexpr int kNodes = 10;
constexpr int kRecordsAtStart = 3;
constexpr int kRecordsPerBurst = 7;
constexpr int kMaxBursts = 400;
constexpr int kUploadSize = 1000;

int16_t MinutesOfNode(int node) { return static_cast<int16_t>(20 + 7 * node); }

// The upload tool: appends bursts of records, each burst under a whole-file
// write lock, as the door's sharing locks expect of it.
class LogWriter {
 public:
  LogWriter(std::string path, std::string burst) : path_(std::move(path)), burst_(std::move(burst)) {}
  ~LogWriter() { Stop(); }
  void Start() {
    thread_ = std::thread([this] { Run(); });
  }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int Bursts() const { return bursts_; }
  bool Failed() const { return failed_; }

 private:
  void Run() {
    int fd = open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
      failed_ = true;
      return;
    }
    struct flock lock {};
    lock.l_whence = SEEK_SET;
    while (!stop_ && bursts_ < kMaxBursts) {
      lock.l_type = F_WRLCK;
      if (fcntl(fd, F_OFD_SETLK, &lock) != 0) {  // a door is reading: try again soon
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        continue;
      }
      // Record by record: a reader that took no lock could see half a burst.
      for (size_t at = 0; at < burst_.size(); at += UploadLogRecord::kSize) {
        if (write(fd, burst_.data() + at, UploadLogRecord::kSize) != UploadLogRecord::kSize) failed_ = true;
      }
      lock.l_type = F_UNLCK;
      fcntl(fd, F_OFD_SETLK, &lock);
      ++bursts_;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    close(fd);
  }

  std::string path_;
  std::string burst_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> bursts_{0};
  std::atomic<bool> failed_{false};
};

struct MainBoardRow {
  int today = -1;
  long long bytes = -1;
};

// The table row of conference 1: its today's count and its bytes.
std::optional<MainBoardRow> MainBoardRowOf(const std::string& output) {
  static const std::regex kRow(R"( \| 001 \| Main Board +\| +(\d+) \| +\S+ \| +\S+ \| +\S+ \| +(\d+) \|)");
  std::smatch match;
  std::string text = testing::ReadableOutput(output);
  if (!std::regex_search(text, match, kRow)) return std::nullopt;
  return MainBoardRow{std::stoi(match[1]), std::stoll(match[2])};
}

class NodesTest : public ::testing::Test, public testing::ReportHome {};

TEST_F(NodesTest, TenNodesAtOnceWhileTheLogGrowsEachCountWholeBurstsAndGetTheirMinutes) {
  bbs_home::WriteSizedFile(home / "UP/MAIN/NEW.ZIP", kUploadSize);
  const UploadLogRecord upload = bbs_home::MakeUpload(bbs_home::DateDaysBack(0), 1, "NEW.ZIP");
  Log(std::vector<UploadLogRecord>(kRecordsAtStart, upload));
  std::vector<DropFileRecord> dropsAtStart;
  for (int node = 0; node < kNodes; ++node) {
    DropFileRecord nodeDrop = drop;
    nodeDrop.SetInteger(drop_field::kMinutesLeft, MinutesOfNode(node));
    nodeDrop.SetByte(drop_field::kCallerNode, static_cast<uint8_t>(node));
    std::string digit(1, static_cast<char>('0' + node));
    bbs_home::WriteRecords(home / ("BBS/PCEDOOR.DA" + digit), std::vector{nodeDrop});
    dropsAtStart.push_back(nodeDrop);
    bbs_home::WriteRecords(home / ("BBS/EXPRESS.CF" + digit), std::vector{bbs_home::SampleSystemConfig()});
  }

  LogWriter writer(home / ("BBS/" + std::string(kUploadLogName)),
                   bbs_home::Concatenated(std::vector<UploadLogRecord>(kRecordsPerBurst, upload)));
  writer.Start();
  std::vector<std::unique_ptr<testing::DoorProcess>> doors;
  for (int node = 0; node < kNodes; ++node) {
    doors.push_back(std::make_unique<testing::DoorProcess>(Start({"-N" + std::to_string(node)})));
  }
  std::vector<int> exitCodes;
  for (auto& door : doors) exitCodes.push_back(door->Wait(20000));
  writer.Stop();
  ASSERT_FALSE(writer.Failed());
  const int bursts = writer.Bursts();

  for (int node = 0; node < kNodes; ++node) {
    SCOPED_TRACE("node " + std::to_string(node));
    EXPECT_EQ(exitCodes[node], 0) << doors[node]->output;
    std::optional<MainBoardRow> row = MainBoardRowOf(doors[node]->output);
    ASSERT_TRUE(row.has_value()) << testing::ReadableOutput(doors[node]->output);
    // What the node counted was the log between two bursts, never inside one.
    const int appended = row->today - kRecordsAtStart;
    EXPECT_GE(appended, 0);
    EXPECT_EQ(appended % kRecordsPerBurst, 0) << row->today;
    EXPECT_LE(appended / kRecordsPerBurst, bursts);
    EXPECT_EQ(row->bytes, static_cast<long long>(row->today) * kUploadSize);

    std::string digit(1, static_cast<char>('0' + node));
    std::string dropNow = testing::ReadFileBytes(home / ("BBS/PCEDOOR.DA" + digit));
    ASSERT_EQ(dropNow.size(), DropFileRecord::kSize);
    DropFileRecord after;
    std::copy(dropNow.begin(), dropNow.end(), after.bytes.begin());
    // A run takes well under a minute; it may straddle a minute boundary.
    int16_t left = after.Integer(drop_field::kMinutesLeft);
    EXPECT_TRUE(left == MinutesOfNode(node) || left == MinutesOfNode(node) - 1) << left;
    after.SetInteger(drop_field::kMinutesLeft, MinutesOfNode(node));
    EXPECT_EQ(after.bytes, dropsAtStart[node].bytes);
  }
}

}  // namespace
}  // namespace quillbrook
