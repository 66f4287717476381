// The door in a long phase (the tally of a log of 1,000,000 records, about
// 8 seconds), against the same door waiting at its closing pause, where it
// blocks in poll() on the monitor socket and the line (the least any door
// can do):
//   a node listing (quillbrook-monitor): how long it takes, and whether the
//   node answered with what it is doing;
//   an attach (quillbrook-monitor 1 on a terminal): the time until the
//   terminal shows the door's screen;
// and the text printed just before the tally, at the caller: the time from
// the door's start to its arrival on a TCP connection (telnet:N), against
// the same on a pty. Runs alternate; medians.
#include <sys/ioctl.h>

#include "door_on_line.h"

namespace {

using namespace line_bench;

constexpr int kRuns = 7;
constexpr size_t kLongLogRecords = 1000000;
constexpr int kScreenTimeoutMs = 3000;
// The text the sample settings print just before the tally.
const std::string kIntroText = "Counting today's and yesterday's uploads";

// A remote call whose log takes long to tally: every record is three days
// old, so each costs its conference read and its file look-up, and none is
// counted.
class LongTallyHome : public testing::SampleHome {
 public:
  explicit LongTallyHome(size_t records) : SampleHome(RemoteCall()) {
    UploadLogRecord old = bbs_home::MakeUpload(bbs_home::DateDaysBack(3), 1, "NEW.ZIP");
    bbs_home::WriteBytes(home / "BBS/bramblix.dat",
                         bbs_home::Concatenated(std::vector<UploadLogRecord>(records, old)));
  }

 private:
  static bbs_home::SampleCall RemoteCall() {
    bbs_home::SampleCall call;
    call.remote = true;
    return call;
  }
};

// A door on a pty of its own, watched in the monitor directory given.
struct WatchedDoor {
  WatchedDoor(const testing::SampleHome& home, const std::string& watch) : pty(testing::OpenPtyPair()), caller(pty.master) {
    DoorStart start = home.Start();
    start.environment["QUILLBROOK_COM1"] = pty.slaveName;
    start.environment["QUILLBROOK_MONITOR_DIR"] = watch;
    start.standardOutput = NullDevice();
    door = std::make_unique<DoorProcess>(start);
  }
  void End() {
    door->Signal(SIGTERM);
    door->Wait();
  }
  testing::PtyPair pty;
  LineEnd caller;
  std::unique_ptr<DoorProcess> door;
};

// The listing's run: its seconds, and whether node 1 answered.
double Listing(const std::string& watch, bool& answered) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) Fail("pipe");
  auto start = Steady::now();
  pid_t monitor = fork();
  if (monitor == 0) {
    dup2(out[1], 1);
    setenv("QUILLBROOK_MONITOR_DIR", watch.c_str(), 1);
    execl(QUILLBROOK_MONITOR_BINARY, QUILLBROOK_MONITOR_BINARY, nullptr);
    _exit(127);
  }
  close(out[1]);
  LineEnd listing(out[0]);
  listing.ReadUntil("(nothing more)", 10000);
  WaitExit(monitor);
  double seconds = SecondsSince(start);
  answered = listing.received.find("   1  SAMPLE CALLER") != std::string::npos;
  return seconds;
}

// quillbrook-monitor 1 on a terminal of 80 by 25: the seconds until the
// terminal shows `text`, or -1 when it does not within kScreenTimeoutMs.
double Attach(const std::string& watch, const std::string& text) {
  testing::PtyPair terminal = testing::OpenTerminal();
  auto start = Steady::now();
  pid_t monitor = fork();
  if (monitor == 0) {
    testing::TakeTerminal(terminal);
    setenv("QUILLBROOK_MONITOR_DIR", watch.c_str(), 1);
    execl(QUILLBROOK_MONITOR_BINARY, QUILLBROOK_MONITOR_BINARY, "1", nullptr);
    _exit(127);
  }
  LineEnd screen(terminal.master);
  bool shown = screen.ReadUntil(text, kScreenTimeoutMs);
  double seconds = SecondsSince(start);
  kill(monitor, SIGTERM);
  WaitExit(monitor);
  return shown ? seconds : -1;
}

struct MonitorFigures {
  std::vector<double> listing, attach;
  int answered = 0, shown = 0;
};

// One listing and one attach of a door that is `busy` in its tally, or at
// its pause.
void WatchOnce(const testing::SampleHome& home, bool busy, MonitorFigures& figures) {
  testing::ScratchDirectory scratch;
  const std::string watch = scratch / "watch";
  WatchedDoor watched(home, watch);
  const std::string& ready = busy ? kIntroText : kPausePrompt;
  if (!watched.caller.ReadUntil(ready, 20000)) Fail("the door did not get to " + ready);
  if (busy) usleep(300 * 1000);  // deep in the tally
  bool answered = false;
  figures.listing.push_back(Listing(watch, answered) * 1000);
  figures.answered += answered ? 1 : 0;
  double attach = Attach(watch, "Welcome back, SAMPLE CALLER");
  if (attach >= 0) {
    figures.attach.push_back(attach * 1000);
    ++figures.shown;
  }
  if (busy && waitpid(watched.door->Pid(), nullptr, WNOHANG) != 0) Fail("the tally ended too soon");
  watched.End();
}

// Seconds from the door's start to the arrival of the intro text, on TCP
// or on a pty.
double FirstScreen(const testing::SampleHome& home, bool tcp) {
  testing::PtyPair pty = testing::OpenPtyPair();
  testing::TcpConnection connection;
  if (!connection.Connected()) Fail("no loopback connection");
  DoorStart start = home.Start();
  start.standardOutput = NullDevice();
  start.environment["QUILLBROOK_COM1"] = tcp ? "telnet:3" : pty.slaveName;
  if (tcp) start.inherited = {{3, connection.bbs}};
  auto started = Steady::now();
  DoorProcess door(start);
  close(connection.bbs);
  connection.bbs = -1;
  LineEnd caller(tcp ? connection.TakeCaller() : dup(pty.master));
  if (!caller.ReadUntil(kIntroText, 20000)) Fail("no intro text");
  double seconds = SecondsSince(started);
  door.Signal(SIGTERM);
  door.Wait();
  close(pty.master);
  return seconds;
}

}  // namespace

int main() {
  signal(SIGPIPE, SIG_IGN);
  LongTallyHome busy(kLongLogRecords);
  testing::SampleHome idle([] {
    bbs_home::SampleCall call;
    call.remote = true;
    return call;
  }());
  MonitorFigures inTally, atPause;
  std::vector<double> tcp, pty;
  for (int run = 0; run < kRuns; ++run) {
    WatchOnce(busy, true, inTally);
    WatchOnce(idle, false, atPause);
    tcp.push_back(FirstScreen(busy, true) * 1000);
    pty.push_back(FirstScreen(busy, false) * 1000);
  }
  std::printf("a tally of %zu records against the door at its pause, medians of %d\n", kLongLogRecords, kRuns);
  PrintFigure("node listing, the node in its tally (door) or at its pause", testing::Median(inTally.listing),
              testing::Median(atPause.listing), "ms");
  std::printf("%-58s door %6d/%-3d    peer %6d/%-3d\n", "listings in which the node answered", inTally.answered,
              kRuns, atPause.answered, kRuns);
  std::printf("%-58s door %6d/%-3d    peer %6d/%-3d\n",
              ("attaches that showed the screen within " + std::to_string(kScreenTimeoutMs) + " ms").c_str(),
              inTally.shown, kRuns, atPause.shown, kRuns);
  if (inTally.shown > 0) {
    PrintFigure("attach to the screen shown, in the tally (door) or at the pause", testing::Median(inTally.attach),
                testing::Median(atPause.attach), "ms");
  }
  PrintFigure("start to the text before the tally at the caller, TCP vs pty", testing::Median(tcp),
              testing::Median(pty), "ms");
  return 0;
}
