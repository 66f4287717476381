// From the end of a call at the closing pause to the door's exit, against
// the floor (exit_floor): a plain program blocked in read() on the same
// kind of line that, at the key, the hang-up or the signal, writes 1,704
// bytes (a drop file) and exits.
//   a key, the caller's hang-up (the caller's end of the line closed) and
//   the BBS's SIGHUP, on a pty and on TCP (telnet:N): median and 90th
//   percentile of the milliseconds from the event to the exit;
//   100 doors at once at their pause, each on a pty and a home of its own,
//   given SIGHUP together: how far apart their exits are (last minus first).
// The home has 200 conferences, each with its own upload directory and an
// upload of today; in 76 of them a second upload is gone, so that those
// directories are looked up through their index (and watched where the
// machine can). Runs alternate, door and floor.
// EXIT_BENCH_RUNS sets the runs per figure (default 21).
#include <sys/epoll.h>
#include <sys/syscall.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "door_on_line.h"

namespace {

using namespace line_bench;

constexpr int kDoorsAtOnce = 100;
constexpr int kGoneConferences = 76;
constexpr size_t kDropFileBytes = 1704;

int Runs() {
  const char* value = std::getenv("EXIT_BENCH_RUNS");
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : 21;
}

// The 200-conference home of the line benchmarks, with a gone upload in
// each of the first 76 conferences.
class ExitHome : public BenchHome {
 public:
  ExitHome() {
    std::vector<UploadLogRecord> log;
    for (int c = 1; c <= kConferences; ++c) {
      log.push_back(bbs_home::MakeUpload(bbs_home::DateDaysBack(0), static_cast<int16_t>(c), "NEW.ZIP"));
      if (c <= kGoneConferences) {
        log.push_back(bbs_home::MakeUpload(bbs_home::DateDaysBack(0), static_cast<int16_t>(c), "GONE.ZIP"));
      }
    }
    bbs_home::WriteRecords(home / ("BBS/" + std::string(kUploadLogName)), log);
  }
};

enum class Event { kKey, kHangUp, kSignal };
const char* NameOf(Event event) {
  switch (event) {
    case Event::kKey: return "key";
    case Event::kHangUp: return "caller's hang-up";
    case Event::kSignal: return "SIGHUP";
  }
  return "";
}

// The caller's end of one line, a pty or a TCP connection, and how the door
// (or the floor) is told to use it.
struct Line {
  explicit Line(bool tcp) : tcp(tcp) {
    if (tcp) {
      connection = std::make_unique<testing::TcpConnection>();
      if (!connection->Connected()) Fail("no loopback connection");
    } else {
      pty = testing::OpenPtyPair();
    }
  }
  ~Line() {
    if (pty.master >= 0) close(pty.master);
  }
  int CallerFd() { return tcp ? connection->caller : pty.master; }
  void HangUp() {
    if (tcp) {
      close(connection->TakeCaller());
    } else {
      close(pty.master);
      pty.master = -1;
    }
  }
  bool tcp;
  testing::PtyPair pty;
  std::unique_ptr<testing::TcpConnection> connection;
};

DoorStart DoorOn(const BenchHome& home, Line& line) {
  if (!line.tcp) return OnLine(home, line.pty.slaveName);
  DoorStart start = OnLine(home, "telnet:3");
  start.inherited = {{3, line.connection->bbs}};
  return start;
}

void Trigger(Event event, Line& line, pid_t pid) {
  switch (event) {
    case Event::kKey: (void)!write(line.CallerFd(), "x", 1); break;
    case Event::kHangUp: line.HangUp(); break;
    case Event::kSignal: kill(pid, SIGHUP); break;
  }
}

// Milliseconds from the event to the exit of a door at its pause.
double DoorToExit(const BenchHome& home, bool tcp, Event event) {
  Line line(tcp);
  DoorProcess door(DoorOn(home, line));
  if (tcp) {
    close(line.connection->bbs);
    line.connection->bbs = -1;
  }
  std::string seen;
  if (!testing::ReadUntil(line.CallerFd(), kPausePrompt, seen, 20000)) Fail("the door did not reach its pause");
  usleep(100 * 1000);  // a caller reads the screen before the key
  auto sent = Steady::now();
  Trigger(event, line, door.Pid());
  int code = door.Wait();
  double ms = SecondsSince(sent) * 1000;
  int expected = event == Event::kKey ? 0 : 99;
  if (code != expected) Fail(std::string("the door ended with ") + std::to_string(code) + " at " + NameOf(event));
  return ms;
}

// The floor program (exit_floor, beside this benchmark) on the line: it is
// waiting when this returns.
pid_t StartFloor(const std::string& dropFile, Line& line) {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) Fail("pipe");
  static const std::string floor =
      (std::filesystem::canonical("/proc/self/exe").parent_path() / "exit_floor").string();
  const std::string lineName = line.tcp ? "fd:3" : line.pty.slaveName;
  const int socket = line.tcp ? line.connection->bbs : -1;
  pid_t pid = fork();
  if (pid == 0) {
    if (socket >= 0) dup2(socket, 3);  // dup2 clears close-on-exec
    dup2(ready[1], 4);
    execl(floor.c_str(), floor.c_str(), lineName.c_str(), "4", dropFile.c_str(), nullptr);
    _exit(127);
  }
  close(ready[1]);
  char byte;
  if (read(ready[0], &byte, 1) != 1) Fail("the floor did not start: " + floor);
  close(ready[0]);
  if (line.tcp) {
    close(line.connection->bbs);
    line.connection->bbs = -1;
  }
  return pid;
}

double FloorToExit(const std::string& dropFile, bool tcp, Event event) {
  Line line(tcp);
  pid_t floor = StartFloor(dropFile, line);
  usleep(100 * 1000);
  auto sent = Steady::now();
  Trigger(event, line, floor);
  WaitExit(floor);
  return SecondsSince(sent) * 1000;
}

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t at = static_cast<size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

void ToExit(const BenchHome& home, const std::string& dropFile) {
  for (bool tcp : {false, true}) {
    for (Event event : {Event::kKey, Event::kHangUp, Event::kSignal}) {
      std::vector<double> door, floor;
      for (int run = 0; run < Runs(); ++run) {
        door.push_back(DoorToExit(home, tcp, event));
        floor.push_back(FloorToExit(dropFile, tcp, event));
      }
      std::string what = std::string(NameOf(event)) + " at the pause to exit, " + (tcp ? "TCP" : "pty");
      PrintFigure((what + ", median").c_str(), Median(door), Median(floor), "ms");
      PrintFigure((what + ", 90th percentile").c_str(), Percentile(door, 0.9), Percentile(floor, 0.9), "ms");
      std::fflush(stdout);
    }
  }
}

// The time of each exit of the children in `pids`, as the kernel tells it
// through a pidfd; they are left to be reaped.
std::vector<Steady::time_point> ExitTimes(const std::vector<pid_t>& pids) {
  int epoll = epoll_create1(EPOLL_CLOEXEC);
  for (pid_t pid : pids) {
    int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) Fail("no pidfd");
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event);
  }
  std::vector<Steady::time_point> times;
  while (times.size() < pids.size()) {
    epoll_event ready[64];
    int count = epoll_wait(epoll, ready, 64, 30000);
    if (count <= 0) Fail("exits did not come");
    auto now = Steady::now();
    for (int i = 0; i < count; ++i) {
      epoll_ctl(epoll, EPOLL_CTL_DEL, ready[i].data.fd, nullptr);
      close(ready[i].data.fd);
      times.push_back(now);
    }
  }
  close(epoll);
  return times;
}

double Spread(const std::vector<Steady::time_point>& times) {
  auto [first, last] = std::minmax_element(times.begin(), times.end());
  return std::chrono::duration<double, std::milli>(*last - *first).count();
}

// 100 doors at their pause, SIGHUP to all of them at once.
double DoorsAtOnce(const std::vector<std::unique_ptr<ExitHome>>& homes) {
  std::vector<std::unique_ptr<Line>> lines;
  std::vector<std::unique_ptr<DoorProcess>> doors;
  for (const auto& home : homes) {
    lines.push_back(std::make_unique<Line>(false));
    doors.push_back(std::make_unique<DoorProcess>(DoorOn(*home, *lines.back())));
  }
  for (auto& line : lines) {
    std::string seen;
    if (!testing::ReadUntil(line->CallerFd(), kPausePrompt, seen, 60000)) Fail("a door did not reach its pause");
  }
  usleep(300 * 1000);
  std::vector<pid_t> pids;
  for (auto& door : doors) pids.push_back(door->Pid());
  for (pid_t pid : pids) kill(pid, SIGHUP);
  double spread = Spread(ExitTimes(pids));
  for (auto& door : doors) door->Wait();
  return spread;
}

double FloorsAtOnce(const std::string& dropFile) {
  std::vector<std::unique_ptr<Line>> lines;
  std::vector<pid_t> pids;
  for (int i = 0; i < kDoorsAtOnce; ++i) {
    lines.push_back(std::make_unique<Line>(false));
    pids.push_back(StartFloor(dropFile, *lines.back()));
  }
  usleep(300 * 1000);
  for (pid_t pid : pids) kill(pid, SIGHUP);
  double spread = Spread(ExitTimes(pids));
  for (pid_t pid : pids) WaitExit(pid);
  return spread;
}

void AtOnce(const std::string& dropFile) {
  std::vector<std::unique_ptr<ExitHome>> homes;
  for (int i = 0; i < kDoorsAtOnce; ++i) homes.push_back(std::make_unique<ExitHome>());
  std::vector<double> door, floor;
  const int runs = std::max(3, Runs() / 4);
  for (int run = 0; run < runs; ++run) {
    door.push_back(DoorsAtOnce(homes));
    floor.push_back(FloorsAtOnce(dropFile));
  }
  PrintFigure("100 doors given SIGHUP at once at the pause: first to last exit, median", Median(door),
              Median(floor), "ms");
  PrintFigure("the same, largest spread", *std::max_element(door.begin(), door.end()),
              *std::max_element(floor.begin(), floor.end()), "ms");
}

}  // namespace

int main() {
  signal(SIGPIPE, SIG_IGN);
  ExitHome home;
  const std::string dropFile = home.home / "floor-drop-file";
  bbs_home::WriteBytes(dropFile, std::string(kDropFileBytes, 'd'));
  std::printf("the door at its pause against a plain program that reads a key, writes %zu bytes and exits; %d runs\n",
              kDropFileBytes, Runs());
  ToExit(home, dropFile);
  AtOnce(dropFile);
  return 0;
}
