// The tally against its floor (tally_floor, a plain program making only the
// system calls the job needs), side by side on the same generated homes,
// each run in a fresh process so that its peak memory is its own:
// - exact-case names with 5% of the files gone, at 10,000, 100,000,
//   1,000,000 and 5,000,000 records: time, peak memory and (with strace)
//   system calls per record, door against floor; from 1,000,000 records on
//   also the user processor time of the tally and the whole process's time;
// - lower-case names on disk and capitals in the log, at 100, 1,000 and
//   10,000 files per upload directory: the door against itself on the same
//   home with exact-case names, and against the floor that also reads each
//   directory once;
// - big homes, 200 upload directories of 2,000 and of 10,000 files (400,000
//   and 2,000,000 names): names in the log in another case than on disk
//   against the same home and log in the same case, and against the floor;
//   at 2,000,000 names also 5% of the files gone against none gone, and the
//   peak memory at two lengths of the log;
// - a busy directory: 4 upload directories of 10,000 files, another case in
//   the log, while a writer creates and removes a file in one of them every
//   10 ms, against the same home unchanged and against the floor that reads
//   each directory once; with inotify and without it.
// The door tallies as in a remote call: its caller's line is a socket whose
// other end stays open, so every check of the carrier finds it present. At
// 1,000,000 records also the tally with a node monitor listening against the
// same without one.
// Prints markdown table rows: figure | door | peer | ratio.
// TALLY_BENCH_RUNS sets the runs per figure (default 3; the median counts);
// TALLY_BENCH_ONLY=exact|calls|lower|big|busy runs one part.
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bbs_home/bbs_home.h"
#include "console/make_local_console.h"
#include "door/door.h"
#include "platform/files/directory_watch.h"
#include "platform/files/files_linux.h"
#include "platform/keyboard/make_local_keyboard.h"
#include "platform/line/serial_line_layer_linux.h"
#include "platform/monitor/node_monitor_linux.h"
#include "platform/system/clock_linux.h"
#include "platform/system/program_launcher_linux.h"
#include "records/bbs_records.h"
#include "report/report.h"
#include "report/tally.h"
#include "report/upload_log.h"
#include "support/fake_directory_watcher.h"
#include "support/fake_environment.h"
#include "support/median.h"
#include "support/scratch_directory.h"

namespace {

using namespace quillbrook;

long PeakKilobytes() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

double UserSeconds() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) * 1e-6;
}

// How the door's tally runs: its directories watched by inotify or not, and
// a node monitor listening beside it or none.
struct TallyMode {
  bool watched = true;
  bool monitored = false;
};

// The door's own tally over the home at `root` (drive C), with the line the
// floor prints and the directory entries it read.
int RunDoorTally(const std::string& root, const std::string& today, const std::string& yesterday, TallyMode mode) {
  int caller[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, caller) != 0) return 1;
  // Drive C is the home; COM1 is the line given.
  testing::FakeEnvironment environment;
  environment.values = {{"QUILLBROOK_DRIVE_C", root}, {"QUILLBROOK_COM1", "fd:" + std::to_string(caller[0])}};
  // The machine with inotify out of reach (its limits reached): every index
  // goes without a watch.
  testing::FakeDirectoryWatcher noWatches;
  noWatches.refuse = true;
  std::unique_ptr<LinuxFileSystem> owned = mode.watched ? std::make_unique<LinuxFileSystem>(environment)
                                                        : std::make_unique<LinuxFileSystem>(environment, noWatches);
  LinuxFileSystem& files = *owned;
  long scanned = 0;
  files.SetScanCheck([&] { ++scanned; });
  LinuxClock clock;
  auto console = MakeLocalConsole(LocalScreenTarget::kNone);
  NoLocalKeyboard keyboard;
  LinuxProgramLauncher launcher;
  LinuxSerialLineLayer lines(environment, clock);
  NoSysopConsole sysop;
  // The monitor directory is the home's own, the node's socket served as a
  // door serves it.
  environment.values["QUILLBROOK_MONITOR_DIR"] = root + "/monitors";
  LinuxNodeMonitor monitor(environment, clock);
  if (mode.monitored && !monitor.Listen(1).empty()) return 1;
  Door door(Platform{files, clock, environment, *console, keyboard, launcher, lines, sysop,
                     mode.monitored ? static_cast<NodeMonitor&>(monitor) : NoMonitor()});
  door.flags.homeDirectory = "C:\\";
  door.flags.localMode = false;
  door.flags.carrierWatch = true;
  door.port = lines.OpenPort(0, 5000, 5000);
  if (!door.port) return 1;
  Report report;
  report.todayText = today;
  report.yesterdayText = yesterday;
  door.caller = CallerFromRecord(bbs_home::SampleDropFile());
  double userBefore = UserSeconds();
  auto start = std::chrono::steady_clock::now();
  if (TallyUploadLog(door, report) != TallyResult::Counted) return 1;
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("records: %.4f s, counted %d, user %.4f s, scanned %ld, peak memory %ld KiB\n", seconds,
              report.tallies.countedRecords, UserSeconds() - userBefore, scanned, PeakKilobytes());
  return 0;
}

struct HomeShape {
  int records = 0;
  int directories = kConferenceCount;  // conference c uses directory c % directories
  int filesPerDirectory = 50;
  int goneEvery = 20;                  // every 20th record names a missing file; 0: none
  bool goneInEveryDirectory = false;   // else the gone records fall in the same 10 conferences
  bool lowerCaseOnDisk = false;
  bool lowerCaseInLog = false;
};

std::string FileName(int n, bool lowerCase) {
  return (lowerCase ? "file" : "FILE") + std::to_string(n) + (lowerCase ? ".zip" : ".ZIP");
}

// Sparse files: a home of millions of names takes inodes, not blocks.
void WriteSparseFile(const std::string& path, off_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ftruncate(fd, size) != 0) std::perror(path.c_str()), std::exit(1);
  close(fd);
}

void WriteFiles(const std::string& root, const HomeShape& shape) {
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  for (int d = 0; d < shape.directories; ++d) {
    std::string dir = root + "/UP" + std::to_string(d);
    bbs_home::MakeDirectories(dir);
    for (int f = 0; f < shape.filesPerDirectory; ++f) {
      WriteSparseFile(dir + "/" + FileName(f, shape.lowerCaseOnDisk), 1000 + f % 100);
    }
  }
  std::vector<ConferenceRecord> conferences;
  for (int c = 1; c <= kConferenceCount; ++c) {
    conferences.push_back(bbs_home::MakeConference(
        "Conference " + std::to_string(c), "C:\\UP" + std::to_string(c % shape.directories) + "\\"));
  }
  bbs_home::WriteRecords(root + "/CONFER.CFG", conferences);
}

// Record i is in conference 1 + i % 200 and names a file of its directory,
// every file in turn.
void WriteLog(const std::string& root, const HomeShape& shape) {
  const std::string dates[] = {bbs_home::DateDaysBack(0), bbs_home::DateDaysBack(1), bbs_home::DateDaysBack(9)};
  std::string log;
  log.reserve(static_cast<size_t>(shape.records) * UploadLogRecord::kSize);
  for (int i = 0; i < shape.records; ++i) {
    int conference = 1 + i % kConferenceCount;
    int turn = shape.goneInEveryDirectory ? i / kConferenceCount : i;
    bool gone = shape.goneEvery > 0 && turn % shape.goneEvery == shape.goneEvery - 1;
    int file = gone ? shape.filesPerDirectory + i % 7 : (i / kConferenceCount) % shape.filesPerDirectory;
    UploadLogRecord record = bbs_home::MakeUpload(dates[i % 3], static_cast<int16_t>(conference),
                                                  FileName(file, shape.lowerCaseInLog));
    log.append(reinterpret_cast<const char*>(record.bytes.data()), UploadLogRecord::kSize);
  }
  bbs_home::WriteBytes(root + "/" + kUploadLogName, log);
}

void WriteHome(const std::string& root, const HomeShape& shape) {
  WriteFiles(root, shape);
  WriteLog(root, shape);
}

struct RunFigures {
  double seconds = 0;  // of the tally
  double user = 0;     // user processor seconds of the tally
  double whole = 0;    // of the whole process, start to end
  long peakKib = 0;
  long counted = 0;
  long scanned = 0;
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

double Field(const std::string& line, const char* name) {
  size_t at = line.find(name);
  return at == std::string::npos ? 0 : std::atof(line.c_str() + at + std::strlen(name));
}

// "... records: S s, counted C, ..., user U s, ..., peak memory K KiB"
RunFigures Parse(const std::string& line) {
  RunFigures figures;
  figures.seconds = Field(line, "records: ");
  figures.counted = static_cast<long>(Field(line, "counted "));
  figures.user = Field(line, "user ");
  figures.scanned = static_cast<long>(Field(line, "scanned "));
  figures.peakKib = static_cast<long>(Field(line, "peak memory "));
  return figures;
}

RunFigures Run(const std::string& command) {
  auto start = std::chrono::steady_clock::now();
  std::string line = Output(command);
  RunFigures figures = Parse(line);
  figures.whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (line.find("records: ") == std::string::npos) std::printf("(no figures from %s)\n", command.c_str());
  return figures;
}

struct Commands {
  std::string door, floor;
  std::string Door(const std::string& root) const { return door + " --door " + root + Dates(); }
  std::string Unwatched(const std::string& root) const { return door + " --door-unwatched " + root + Dates(); }
  std::string Monitored(const std::string& root) const { return door + " --door-monitored " + root + Dates(); }
  std::string Floor(const std::string& root) const { return floor + " " + root + Dates(); }
  std::string ReadingFloor(const std::string& root) const { return Floor(root) + " --read-directories"; }
  static std::string Dates() { return " " + bbs_home::DateDaysBack(0) + " " + bbs_home::DateDaysBack(1); }
};

// Each figure's own median.
RunFigures Median(const std::vector<RunFigures>& runs) {
  auto median = [&](auto field) {
    std::vector<double> values;
    for (const RunFigures& run : runs) values.push_back(static_cast<double>(run.*field));
    return testing::Median(values);
  };
  RunFigures middle;
  middle.seconds = median(&RunFigures::seconds);
  middle.user = median(&RunFigures::user);
  middle.whole = median(&RunFigures::whole);
  middle.peakKib = static_cast<long>(median(&RunFigures::peakKib));
  middle.counted = runs.front().counted;
  middle.scanned = static_cast<long>(median(&RunFigures::scanned));
  return middle;
}

int Runs() {
  const char* value = std::getenv("TALLY_BENCH_RUNS");
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : 3;
}

// Door and peer, alternately, so that a noisy neighbour hits both alike.
std::pair<RunFigures, RunFigures> SideBySide(const std::string& door, const std::string& peer) {
  std::vector<RunFigures> doorRuns, peerRuns;
  for (int run = 0; run < Runs(); ++run) {
    doorRuns.push_back(Run(door));
    peerRuns.push_back(Run(peer));
  }
  RunFigures d = Median(doorRuns), p = Median(peerRuns);
  // The door's counter stops at the largest 16-bit number.
  if (std::min(d.counted, 32767L) != std::min(p.counted, 32767L)) {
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

std::string Kib(long kib) { return std::to_string(kib) + " KiB"; }

void ExactCaseRows(const Commands& commands, const std::string& scratch) {
  std::string root = scratch + "/exact";
  for (int records : {10'000, 100'000, 1'000'000, 5'000'000}) {
    HomeShape shape;
    shape.records = records;
    WriteHome(root, shape);
    auto [door, floor] = SideBySide(commands.Door(root), commands.Floor(root));
    std::string size = std::to_string(records);
    Row("tally, " + size + " records, exact case, 5% gone", Seconds(door.seconds), Seconds(floor.seconds),
        door.seconds / floor.seconds);
    Row("peak memory, " + size + " records", Kib(door.peakKib), Kib(floor.peakKib),
        static_cast<double>(door.peakKib) / floor.peakKib);
    if (records < 1'000'000) continue;
    Row("user processor time of the tally, " + size + " records", Micros(door.user, records),
        Micros(floor.user, records), door.user / floor.user);
    Row("whole process, " + size + " records", Seconds(door.whole), Seconds(floor.whole), door.whole / floor.whole);
    // The long phase serves the node's monitors every millisecond: what
    // that costs the tally, against the same door with no monitor.
    if (records != 1'000'000) continue;
    auto [monitored, alone] = SideBySide(commands.Monitored(root), commands.Door(root));
    Row("tally, " + size + " records, a node monitor listening (peer: none)", Seconds(monitored.seconds),
        Seconds(alone.seconds), monitored.seconds / alone.seconds);
    Row("user processor time of the same (peer: none)", Micros(monitored.user, records), Micros(alone.user, records),
        monitored.user / alone.user);
  }
  std::filesystem::remove_all(root);
}

// Peers: the door on the same home with exact-case names, and the floor
// there reading each directory once (what finding names in another case
// needs at least).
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
    std::vector<RunFigures> lowerRuns, exactRuns, floorRuns;
    for (int run = 0; run < Runs(); ++run) {
      lowerRuns.push_back(Run(commands.Door(lower)));
      exactRuns.push_back(Run(commands.Door(exact)));
      floorRuns.push_back(Run(commands.ReadingFloor(exact)));
    }
    RunFigures lowerRun = Median(lowerRuns), exactRun = Median(exactRuns), floorRun = Median(floorRuns);
    std::string figure = "lower-case names on disk, " + std::to_string(files) + " files per directory";
    Row(figure + " (peer: exact case)", Micros(lowerRun.seconds, kRecords), Micros(exactRun.seconds, kRecords),
        lowerRun.seconds / exactRun.seconds);
    Row(figure + " (peer: floor reading each directory once)", Micros(lowerRun.seconds, kRecords),
        Micros(floorRun.seconds, kRecords), lowerRun.seconds / floorRun.seconds);
    std::filesystem::remove_all(exact);
    std::filesystem::remove_all(lower);
  }
}

// One home on disk, names in capitals; the logs differ. A log in lower case
// makes every look-up go through the directory's index, just as lower-case
// names on disk do. Its peers: the door on the same home with the log in
// the same case, the floor there, and the floor that also reads each
// directory once (what finding names in another case needs at least).
void BigHomeRows(const Commands& commands, const std::string& scratch) {
  std::string root = scratch + "/big";
  for (int files : {2'000, 10'000}) {
    HomeShape shape;
    shape.filesPerDirectory = files;
    WriteFiles(root, shape);
    std::string names = std::to_string(kConferenceCount * files / 1000) + "k names";
    for (int records : {20'000, 200'000}) {
      std::string size = std::to_string(records / 1000) + "k records";
      auto runs = [&](const std::string& command, bool lowerCaseInLog, int goneEvery, bool spread) {
        shape.records = records;
        shape.lowerCaseInLog = lowerCaseInLog;
        shape.goneEvery = goneEvery;
        shape.goneInEveryDirectory = spread;
        WriteLog(root, shape);
        std::vector<RunFigures> figures;
        for (int run = 0; run < Runs(); ++run) figures.push_back(Run(command));
        return Median(figures);
      };
      RunFigures exact = runs(commands.Door(root), false, 0, false);
      RunFigures floor = runs(commands.Floor(root), false, 0, false);
      RunFigures reading = runs(commands.ReadingFloor(root), false, 0, false);
      RunFigures other = runs(commands.Door(root), true, 0, false);
      std::string figure = "other case than on disk, " + names + ", " + size;
      Row(figure + " (peer: same case)", Micros(other.seconds, records), Micros(exact.seconds, records),
          other.seconds / exact.seconds);
      Row(figure + " (peer: floor, same case)", Micros(other.seconds, records), Micros(floor.seconds, records),
          other.seconds / floor.seconds);
      Row(figure + " (peer: floor reading each directory once)", Micros(other.seconds, records),
          Micros(reading.seconds, records), other.seconds / reading.seconds);
      Row("peak memory, other case, " + names + ", " + size, Kib(other.peakKib), Kib(floor.peakKib),
          static_cast<double>(other.peakKib) / floor.peakKib);
      if (files != 10'000) continue;
      for (bool spread : {false, true}) {
        RunFigures gone = runs(commands.Door(root), false, 20, spread);
        Row(std::string("same case, 5% gone ") + (spread ? "in every directory" : "in 10 directories") + ", " +
                names + ", " + size + " (peer: none gone)",
            Micros(gone.seconds, records), Micros(exact.seconds, records), gone.seconds / exact.seconds);
        if (!spread) continue;
        RunFigures goneFloor = runs(commands.ReadingFloor(root), false, 20, spread);
        Row("same case, 5% gone in every directory, " + names + ", " + size +
                " (peer: floor reading each directory once)",
            Micros(gone.seconds, records), Micros(goneFloor.seconds, records), gone.seconds / goneFloor.seconds);
      }
    }
  }
  std::filesystem::remove_all(root);
}

// Creates a file in the directory and removes the one before, every 10 ms,
// until told to stop.
class BusyWriter {
 public:
  explicit BusyWriter(std::string directory) : directory_(std::move(directory)), thread_([this] { Write(); }) {}
  ~BusyWriter() {
    stop_ = true;
    thread_.join();
  }
  int Changes() const { return changes_; }

 private:
  void Write() {
    for (int n = 0; !stop_; ++n) {
      WriteSparseFile(directory_ + "/BUSY" + std::to_string(n) + ".TMP", 100);
      if (n > 0) unlink((directory_ + "/BUSY" + std::to_string(n - 1) + ".TMP").c_str());
      changes_ += 2;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  std::string directory_;
  std::atomic<bool> stop_{false};
  std::atomic<int> changes_{0};
  std::thread thread_;
};

void BusyRows(const Commands& commands, const std::string& scratch) {
  std::string root = scratch + "/busy";
  HomeShape shape;
  shape.directories = 4;
  shape.filesPerDirectory = 10'000;
  shape.goneEvery = 0;
  shape.lowerCaseInLog = true;
  WriteFiles(root, shape);
  for (int records : {10'000, 100'000}) {
    shape.records = records;
    // The floor's peer: the same home unchanged, read once, with the log in
    // the case on disk.
    shape.lowerCaseInLog = false;
    WriteLog(root, shape);
    std::vector<RunFigures> floorRuns;
    for (int run = 0; run < Runs(); ++run) floorRuns.push_back(Run(commands.ReadingFloor(root)));
    RunFigures floor = Median(floorRuns);
    shape.lowerCaseInLog = true;
    WriteLog(root, shape);
    for (bool watched : {true, false}) {
      std::string command = watched ? commands.Door(root) : commands.Unwatched(root);
      std::vector<RunFigures> quietRuns, busyRuns;
      int changes = 0;
      for (int run = 0; run < Runs(); ++run) {
        quietRuns.push_back(Run(command));
        BusyWriter writer(root + "/UP0");
        busyRuns.push_back(Run(command));
        changes += writer.Changes();
      }
      RunFigures quiet = Median(quietRuns), busy = Median(busyRuns);
      std::string figure = "a writer changing an upload directory every 10 ms, " + std::to_string(records / 1000) +
                           "k records, " + (watched ? "inotify" : "no inotify") + " (peer: unchanged)";
      Row(figure, Seconds(busy.seconds), Seconds(quiet.seconds), busy.seconds / quiet.seconds);
      Row("the same with the writer (peer: floor reading each directory once, unchanged)", Seconds(busy.seconds),
          Seconds(floor.seconds), busy.seconds / floor.seconds);
      char scans[160];
      std::snprintf(scans, sizeof scans, "(directory entries read: %ld with the writer, %ld unchanged; %d changes in %d runs)",
                    busy.scanned, quiet.scanned, changes, Runs());
      std::printf("%s\n", scans);
    }
  }
  std::filesystem::remove_all(root);
}

bool Wanted(const char* part) {
  const char* only = std::getenv("TALLY_BENCH_ONLY");
  return only == nullptr || *only == '\0' || std::string(only) == part;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--door") return RunDoorTally(argv[2], argv[3], argv[4], {});
  if (argc == 5 && std::string(argv[1]) == "--door-unwatched") {
    return RunDoorTally(argv[2], argv[3], argv[4], {.watched = false});
  }
  if (argc == 5 && std::string(argv[1]) == "--door-monitored") {
    return RunDoorTally(argv[2], argv[3], argv[4], {.monitored = true});
  }
  // --home or --log ROOT RECORDS DIRECTORIES FILES CASE [GONE-EVERY]: writes a
  // home (or only its log); CASE l is lower case on disk, o lower case in
  // the log, anything else capitals in both.
  if ((argc == 7 || argc == 8) && (std::string(argv[1]) == "--home" || std::string(argv[1]) == "--log")) {
    HomeShape shape{std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), argc == 8 ? std::atoi(argv[7]) : 0};
    shape.lowerCaseOnDisk = argv[6][0] == 'l';
    shape.lowerCaseInLog = argv[6][0] == 'o';
    shape.goneInEveryDirectory = true;
    if (std::string(argv[1]) == "--home") WriteFiles(argv[2], shape);
    WriteLog(argv[2], shape);
    return 0;
  }
  std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
  Commands commands{self.string(), (self.parent_path() / "tally_floor").string()};
  testing::ScratchDirectory directory("quillbrook-tally");
  const std::string& scratch = directory.path();
  std::printf("| figure | door | peer | ratio |\n|---|---|---|---|\n");
  if (Wanted("exact")) ExactCaseRows(commands, scratch);
  if (Wanted("calls")) SystemCallRows(commands, scratch);
  if (Wanted("lower")) LowerCaseRows(commands, scratch);
  if (Wanted("big")) BigHomeRows(commands, scratch);
  if (Wanted("busy")) BusyRows(commands, scratch);
  return 0;
}
