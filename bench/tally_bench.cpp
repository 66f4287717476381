// Tally throughput: a log of 100,000 records over 200 conferences, with
// 10,000 files in the upload directories. Prints records per second and the
// peak memory after a small and after the large log, to show that memory
// does not grow with the log.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bbs_home/bbs_home.h"
#include "console/make_local_console.h"
#include "door/door.h"
#include "platform/files/files_linux.h"
#include "platform/keyboard/make_local_keyboard.h"
#include "platform/line/serial_line_layer_linux.h"
#include "platform/system/clock_linux.h"
#include "platform/system/program_launcher_linux.h"
#include "report/tally.h"

namespace {

using namespace quillbrook;

class BenchEnvironment : public Environment {
 public:
  explicit BenchEnvironment(std::string root) : root_(std::move(root)) {}
  std::string Get(std::string_view name) const override {
    return name == "QUILLBROOK_DRIVE_C" ? root_ : std::string();
  }

 private:
  std::string root_;
};

long PeakKilobytes() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

constexpr int kFilesPerConference = 50;  // 200 x 50 = 10,000 files

void WriteHome(const std::string& root, int records) {
  std::vector<ConferenceRecord> conferences;
  for (int c = 1; c <= kConferenceCount; ++c) {
    std::string dir = "UP" + std::to_string(c);
    bbs_home::MakeDirectories(root + "/" + dir);
    for (int f = 0; f < kFilesPerConference; ++f) {
      bbs_home::WriteSizedFile(root + "/" + dir + "/FILE" + std::to_string(f) + ".ZIP", 1000 + f);
    }
    conferences.push_back(bbs_home::MakeConference("Conference " + std::to_string(c),
                                                   "C:\\" + dir + "\\"));
  }
  bbs_home::WriteRecords(root + "/CONFER.CFG", conferences);
  const std::string dates[] = {bbs_home::DateDaysBack(0), bbs_home::DateDaysBack(1),
                               bbs_home::DateDaysBack(9)};
  std::vector<UploadLogRecord> log;
  log.reserve(records);
  for (int i = 0; i < records; ++i) {
    int conference = 1 + i % kConferenceCount;
    // One record in ten names a file that is gone.
    int file = i % 10 == 9 ? kFilesPerConference + i % 7 : (i / kConferenceCount) % kFilesPerConference;
    log.push_back(bbs_home::MakeUpload(dates[i % 3], static_cast<int16_t>(conference),
                                       "FILE" + std::to_string(file) + ".ZIP"));
  }
  bbs_home::WriteRecords(root + "/bramblix.dat", log);
}

void TallyAndReport(const std::string& root, int records) {
  BenchEnvironment environment(root);
  LinuxFileSystem files(environment);
  LinuxClock clock;
  auto console = MakeLocalConsole(LocalScreenTarget::kNone);
  NoLocalKeyboard keyboard;
  LinuxProgramLauncher launcher;
  LinuxSerialLineLayer lines(environment, clock);
  NoSysopConsole sysop;
  Door door(Platform{files, clock, environment, *console, keyboard, launcher, lines, sysop});
  door.flags.homeDirectory = "C:\\";
  door.todayText = bbs_home::DateDaysBack(0);
  door.yesterdayText = bbs_home::DateDaysBack(1);
  door.drop = bbs_home::SampleDropFile();
  auto start = std::chrono::steady_clock::now();
  TallyUploadLog(door);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%7d records: %.2f s, %.0f records/s, counted %d, peak memory %ld KiB\n", records,
              seconds, records / seconds, door.tallies.countedRecords, PeakKilobytes());
}

// The tally runs in a fresh process, so its peak memory is its own.
void Measure(const char* self, const std::string& root, int records) {
  WriteHome(root, records);
  std::fflush(stdout);
  pid_t child = fork();
  if (child == 0) {
    std::string count = std::to_string(records);
    execl(self, self, "--tally", root.c_str(), count.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  waitpid(child, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--tally") {
    TallyAndReport(argv[2], std::atoi(argv[3]));
    return 0;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "quillbrook-tally-XXXXXX").string();
  std::string root = mkdtemp(pattern.data());
  Measure(argv[0], root, 10'000);
  Measure(argv[0], root, 100'000);
  std::filesystem::remove_all(root);
  return 0;
}
