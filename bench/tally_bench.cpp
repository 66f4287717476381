// The tally against its floor (tally_floor, a plain program making only the
// system calls the job needs), side by side on the same generated homes,
// each run in a fresh process so that its peak memory is its own:
// - exact-case names with 5% of the files gone, at 10,000, 100,000 and
//   1,000,000 records: time, peak memory and (with strace) system calls per
//   record, door against floor;
// - lower-case names on disk and capitals in the log, at 100, 1,000 and
//   10,000 files per upload directory: the door against itself on the same
//   home with exact-case names.
// The door tallies as in a remote call: its caller's line is a socket whose
// other end stays open, so every check of the carrier finds it present.
// Prints markdown table rows: figure | door | peer | ratio.
// TALLY_BENCH_RUNS sets the runs per figure (default 3; the median counts).
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bbs_home/bbs_home.h"
#include "console/make_local_console.h"
#include "door/door.h"
#include "platform/files/files_linux.h"
#include "platform/keyboard/make_local_keyboard.h"
#include "platform/line/serial_line_layer_linux.h"
#include "platform/system/clock_linux.h"
#include "platform/system/program_launcher_linux.h"
#include "report/report.h"
#include "report/tally.h"

namespace {

using namespace quillbrook;

// Drive C is the home; COM1 is the line given.
class BenchEnvironment : public Environment {
 public:
  BenchEnvironment(std::string root, std::string line) : root_(std::move(root)), line_(std::move(line)) {}
  std::string Get(std::string_view name) const override {
    if (name == "QUILLBROOK_DRIVE_C") return root_;
    if (name == "QUILLBROOK_COM1") return line_;
    return std::string();
  }

 private:
  std::string root_;
  std::string line_;
};

long PeakKilobytes() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The door's own tally over the home at `root` (drive C), with the line the
// floor prints.
int RunDoorTally(const std::string& root, const std::string& today, const std::string& yesterday) {
  int caller[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, caller) != 0) return 1;
  BenchEnvironment environment(root, "fd:" + std::to_string(caller[0]));
  LinuxFileSystem files(environment);
  LinuxClock clock;
  auto console = MakeLocalConsole(LocalScreenTarget::kNone);
  NoLocalKeyboard keyboard;
  LinuxProgramLauncher launcher;
  LinuxSerialLineLayer lines(environment, clock);
  NoSysopConsole sysop;
  Door door(Platform{files, clock, environment, *console, keyboard, launcher, lines, sysop});
  door.flags.homeDirectory = "C:\\";
  door.flags.localMode = false;
  door.flags.carrierWatch = true;
  door.port = lines.OpenPort(0, 5000, 5000);
  if (!door.port) return 1;
  Report report;
  report.todayText = today;
  report.yesterdayText = yesterday;
  door.drop = bbs_home::SampleDropFile();
  auto start = std::chrono::steady_clock::now();
  if (TallyUploadLog(door, report) != TallyResult::Counted) return 1;
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("records: %.4f s, counted %d, peak memory %ld KiB\n", seconds, report.tallies.countedRecords,
              PeakKilobytes());
  return 0;
}

struct HomeShape {
  int records = 0;
  int directories = kConferenceCount;  // conference c uses directory c % directories
  int filesPerDirectory = 50;
  int goneEvery = 20;                  // every 20th record names a missing file; 0: none
  bool lowerCaseOnDisk = false;
};

std::string FileName(int n, bool lowerCase) {
  return (lowerCase ? "file" : "FILE") + std::to_string(n) + (lowerCase ? ".zip" : ".ZIP");
}

void WriteHome(const std::string& root, const HomeShape& shape) {
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  for (int d = 0; d < shape.directories; ++d) {
    std::string dir = root + "/UP" + std::to_string(d);
    bbs_home::MakeDirectories(dir);
    for (int f = 0; f < shape.filesPerDirectory; ++f) {
      bbs_home::WriteSizedFile(dir + "/" + FileName(f, shape.lowerCaseOnDisk), 1000 + f % 100);
    }
  }
  std::vector<ConferenceRecord> conferences;
  for (int c = 1; c <= kConferenceCount; ++c) {
    conferences.push_back(bbs_home::MakeConference(
        "Conference " + std::to_string(c), "C:\\UP" + std::to_string(c % shape.directories) + "\\"));
  }
  bbs_home::WriteRecords(root + "/CONFER.CFG", conferences);
  const std::string dates[] = {bbs_home::DateDaysBack(0), bbs_home::DateDaysBack(1), bbs_home::DateDaysBack(9)};
  std::string log;
  log.reserve(static_cast<size_t>(shape.records) * UploadLogRecord::kSize);
  for (int i = 0; i < shape.records; ++i) {
    int conference = 1 + i % kConferenceCount;
    bool gone = shape.goneEvery > 0 && i % shape.goneEvery == shape.goneEvery - 1;
    int file = gone ? shape.filesPerDirectory + i % 7 : (i / kConferenceCount) % shape.filesPerDirectory;
    UploadLogRecord record = bbs_home::MakeUpload(dates[i % 3], static_cast<int16_t>(conference), FileName(file, false));
    log.append(reinterpret_cast<const char*>(record.bytes.data()), UploadLogRecord::kSize);
  }
  bbs_home::WriteBytes(root + "/bramblix.dat", log);
}

struct RunFigures {
  double seconds = 0;
  long peakKib = 0;
  long counted = 0;
};

// Runs a command and gives its standard output.
std::string Output(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[512];
  while (size_t got = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, got);
  pclose(pipe);
  return text;
}

// "N records: S s, counted C, ..., peak memory K KiB"
RunFigures Parse(const std::string& line) {
  RunFigures figures;
  size_t at = line.find("records: ");
  if (at == std::string::npos) return figures;
  std::sscanf(line.c_str() + at, "records: %lf s, counted %ld", &figures.seconds, &figures.counted);
  at = line.find("peak memory ");
  if (at != std::string::npos) figures.peakKib = std::atol(line.c_str() + at + 12);
  return figures;
}

struct Commands {
  std::string door, floor;
  std::string Door(const std::string& root) const { return door + " --door " + root + Dates(); }
  std::string Floor(const std::string& root) const { return floor + " " + root + Dates(); }
  static std::string Dates() { return " " + bbs_home::DateDaysBack(0) + " " + bbs_home::DateDaysBack(1); }
};

RunFigures Median(std::vector<RunFigures> runs) {
  std::sort(runs.begin(), runs.end(), [](const RunFigures& a, const RunFigures& b) { return a.seconds < b.seconds; });
  return runs[runs.size() / 2];
}

int Runs() {
  const char* value = std::getenv("TALLY_BENCH_RUNS");
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : 3;
}

// Door and peer, alternately, so that a noisy neighbour hits both alike.
std::pair<RunFigures, RunFigures> SideBySide(const std::string& door, const std::string& peer) {
  std::vector<RunFigures> doorRuns, peerRuns;
  for (int run = 0; run < Runs(); ++run) {
    doorRuns.push_back(Parse(Output(door)));
    peerRuns.push_back(Parse(Output(peer)));
  }
  RunFigures d = Median(doorRuns), p = Median(peerRuns);
  // The door's counter stops at the largest 16-bit number.
  if (d.counted != std::min(p.counted, 32767L)) {
    std::printf("(counted records differ: door %ld, peer %ld)\n", d.counted, p.counted);
  }
  return {d, p};
}

void Row(const std::string& figure, const std::string& door, const std::string& peer, double ratio) {
  std::printf("| %s | %s | %s | %.2fx |\n", figure.c_str(), door.c_str(), peer.c_str(), ratio);
  std::fflush(stdout);
}

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", s);
  return text;
}

std::string Micros(double s, int records) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f us/record", s * 1e6 / records);
  return text;
}

// The total of `strace -c`'s summary (the calls column of its last line).
long SystemCalls(const std::string& command, const std::string& scratch) {
  std::string counts = scratch + "/strace.txt";
  Output("strace -f -c -o " + counts + " " + command + " >/dev/null");
  std::ifstream in(counts);
  std::string line, last;
  while (std::getline(in, line)) {
    if (line.find("total") != std::string::npos) last = line;
  }
  std::istringstream fields(last);
  std::vector<std::string> words;
  for (std::string word; fields >> word;) words.push_back(word);
  // "100.00 seconds usecs/call calls [errors] total"
  return words.size() >= 5 ? std::atol(words[3].c_str()) : -1;
}

void SystemCallRows(const Commands& commands, const std::string& scratch) {
  if (Output("command -v strace").empty()) {
    std::printf("(strace not installed: no system call counts)\n");
    return;
  }
  // The difference between two sizes leaves out the start-up's calls.
  std::string root = scratch + "/calls";
  long door[2], floor[2];
  const int sizes[2] = {10'000, 20'000};
  for (int i = 0; i < 2; ++i) {
    HomeShape shape;
    shape.records = sizes[i];
    WriteHome(root, shape);
    door[i] = SystemCalls(commands.Door(root), scratch);
    floor[i] = SystemCalls(commands.Floor(root), scratch);
  }
  double perDoor = static_cast<double>(door[1] - door[0]) / (sizes[1] - sizes[0]);
  double perFloor = static_cast<double>(floor[1] - floor[0]) / (sizes[1] - sizes[0]);
  char d[32], f[32];
  std::snprintf(d, sizeof d, "%.2f", perDoor);
  std::snprintf(f, sizeof f, "%.2f", perFloor);
  Row("system calls per record (5% gone)", d, f, perDoor / perFloor);
}

void ExactCaseRows(const Commands& commands, const std::string& scratch) {
  std::string root = scratch + "/exact";
  for (int records : {10'000, 100'000, 1'000'000}) {
    HomeShape shape;
    shape.records = records;
    WriteHome(root, shape);
    auto [door, floor] = SideBySide(commands.Door(root), commands.Floor(root));
    std::string size = std::to_string(records);
    Row("tally, " + size + " records, exact case, 5% gone", Seconds(door.seconds), Seconds(floor.seconds),
        door.seconds / floor.seconds);
    Row("peak memory, " + size + " records", std::to_string(door.peakKib) + " KiB",
        std::to_string(floor.peakKib) + " KiB", static_cast<double>(door.peakKib) / floor.peakKib);
  }
}

void LowerCaseRows(const Commands& commands, const std::string& scratch) {
  constexpr int kRecords = 40'000;
  for (int files : {100, 1'000, 10'000}) {
    HomeShape shape;
    shape.records = kRecords;
    shape.directories = 4;
    shape.filesPerDirectory = files;
    shape.goneEvery = 0;
    std::string exact = scratch + "/upper", lower = scratch + "/lower";
    WriteHome(exact, shape);
    shape.lowerCaseOnDisk = true;
    WriteHome(lower, shape);
    auto [lowerRun, exactRun] = SideBySide(commands.Door(lower), commands.Door(exact));
    Row("lower-case names on disk, " + std::to_string(files) + " files per directory (peer: exact case)",
        Micros(lowerRun.seconds, kRecords), Micros(exactRun.seconds, kRecords), lowerRun.seconds / exactRun.seconds);
    std::filesystem::remove_all(exact);
    std::filesystem::remove_all(lower);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--door") return RunDoorTally(argv[2], argv[3], argv[4]);
  if (argc == 7 && std::string(argv[1]) == "--home") {
    WriteHome(argv[2], HomeShape{std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), 0, argv[6][0] == 'l'});
    return 0;
  }
  std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
  Commands commands{self.string(), (self.parent_path() / "tally_floor").string()};
  std::string pattern = (std::filesystem::temp_directory_path() / "quillbrook-tally-XXXXXX").string();
  std::string scratch = mkdtemp(pattern.data());
  std::printf("| figure | door | peer | ratio |\n|---|---|---|---|\n");
  ExactCaseRows(commands, scratch);
  SystemCallRows(commands, scratch);
  LowerCaseRows(commands, scratch);
  std::filesystem::remove_all(scratch);
  return 0;
}
