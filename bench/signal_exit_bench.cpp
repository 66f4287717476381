// From the BBS's SIGHUP to the door's exit, with the minutes written back,
// in each phase that can take long: the tally over a 100,000-entry upload
// directory with 2,000 records naming missing files, the tally of a log of
// 1,000,000 records, and a header display file of 20 GB without a CR.
// The door is the real binary in local mode on a sample home; the signal is
// sent once its intro line ("Counting...") is out, after the given delay.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bbs_home/bbs_home.h"
#include "report/upload_log.h"
#include "support/door_home.h"
#include "support/door_process.h"

namespace {

using namespace quillbrook;
using Clock = std::chrono::steady_clock;

struct Outcome {
  double milliseconds = -1;
  int exitCode = -1;
  int16_t minutesLeft = 0;
};

// The door in local mode, its screen on a pipe the bench reads, so that it
// never waits on its output.
Outcome SignalDuring(const testing::SampleHome& home, int delayMs) {
  Outcome outcome;
  testing::DoorProcess door(home.Start({"-N1", "-D"}));
  if (!door.WaitForOutput("Counting", 60000)) std::printf("(the intro line never came)\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
  auto sent = Clock::now();
  door.Signal(SIGHUP);
  outcome.exitCode = door.Wait(120000);
  outcome.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
  outcome.minutesLeft = home.DropFileOnDisk().Integer(drop_field::kMinutesLeft);
  return outcome;
}

void GiveMinutes(testing::SampleHome& home) {
  home.drop = bbs_home::SampleDropFile();
  home.drop.SetInteger(drop_field::kMinutesLeft, 45);
  home.WriteDropFile();
}

void Row(const char* phase, const Outcome& outcome) {
  std::printf("| %s | %.1f ms | exit %d | minutes written back: %d |\n", phase, outcome.milliseconds,
              outcome.exitCode, outcome.minutesLeft);
  std::fflush(stdout);
}

void LogOf(const std::string& root, int records, const std::string& fileName, bool distinct) {
  std::string bytes;
  for (int i = 0; i < records; ++i) {
    UploadLogRecord record = bbs_home::MakeUpload(bbs_home::DateDaysBack(0), 1,
                                                  distinct ? fileName + std::to_string(i) : fileName);
    bytes.append(reinterpret_cast<const char*>(record.bytes.data()), UploadLogRecord::kSize);
  }
  bbs_home::WriteBytes(root + "/BBS/" + kUploadLogName, bytes);
}

}  // namespace

int main() {
  testing::SampleHome home;
  const std::string root = home.home.path();
  std::printf("| phase | SIGHUP to exit | exit code | minutes left on disk (45 given) |\n|---|---|---|---|\n");

  std::string uploads = root + "/UPLOADS/MAIN";
  for (int i = 0; i < 100'000; ++i) bbs_home::WriteBytes(uploads + "/f" + std::to_string(i) + ".zip", "");
  LogOf(root, 2'000, "GONE", true);
  GiveMinutes(home);
  Row("tally, 100,000-entry upload directory, 2,000 missing files", SignalDuring(home, 0));
  std::filesystem::remove_all(uploads);
  std::filesystem::create_directories(uploads);

  bbs_home::WriteSizedFile(uploads + "/NEW.ZIP", 1000);
  LogOf(root, 1'000'000, "NEW.ZIP", false);
  GiveMinutes(home);
  Row("tally of 1,000,000 records, signal 1 s in", SignalDuring(home, 1000));

  LogOf(root, 1, "NEW.ZIP", false);
  for (const char* header : {"/DOOR/quillby.asc", "/DOOR/quillby.ans"}) {
    bbs_home::WriteSizedFile(root + header, size_t{20} << 30);
  }
  GiveMinutes(home);
  Row("header display file of 20 GB without a CR, signal 1 s in", SignalDuring(home, 1000));
  return 0;
}
