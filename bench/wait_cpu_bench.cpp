// Processor use and wake-ups while waiting for a key, side by side over the
// same seconds:
//   the door at its closing pause on a pty, without a sysop's terminal;
//   the same door with a sysop's terminal (a second pty, read and thrown
//   away), where the status bar is drawn and kept up to date;
//   the floor: a plain program blocked in read() on a raw pty.
// A number of such sets (argument 2, default 3) start together and settle
// in their waits. Over one window of N seconds (argument 1, default 60, so
// that the door's once-a-minute work falls into it) the bench counts the
// time each has run on a processor (the scheduler's count, in nanoseconds)
// and its context switches; then a key ends each. Figures per minute waited,
// medians of the sets.
#include <poll.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

#include "door_on_line.h"

namespace {

using namespace line_bench;

// What one waiter used over the counted seconds.
struct Use {
  double runSeconds = 0;
  long wakeUps = 0;
};

// Counts a live process from Start to Stop.
class Counter {
 public:
  explicit Counter(pid_t pid) : pid_(pid) {}
  void Start() {
    run_ = testing::RunSeconds(pid_);
    switches_ = testing::ContextSwitches(pid_);
  }
  Use Stop() const {
    return {testing::RunSeconds(pid_) - run_, testing::ContextSwitches(pid_) - switches_};
  }

 private:
  pid_t pid_;
  double run_ = 0;
  long switches_ = 0;
};

// Reads the sysop's terminal and throws it away until told to stop. The
// bench keeps the slave open meanwhile, so the master never reports a
// hang-up.
std::thread DrainTerminal(int master, const std::atomic<bool>& stop) {
  return std::thread([master, &stop] {
    char buffer[4096];
    while (!stop) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 100) < 0) return;
      if ((p.revents & POLLIN) && read(master, buffer, sizeof buffer) <= 0) return;
    }
  });
}

// The door waiting at its pause on a pty, with or without a sysop's
// terminal.
class WaitingDoor {
 public:
  WaitingDoor(const BenchHome& home, bool sysopTerminal)
      : line_(testing::OpenPtyPair()), terminal_(testing::OpenPtyPair()), caller_(line_.master),
        sysop_(terminal_.master) {
    heldSlave_ = open(terminal_.slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    DoorStart start = OnLine(home, line_.slaveName);
    start.environment["TERM"] = "xterm";
    if (sysopTerminal) start.standardInput = start.standardOutput = heldSlave_;
    door_ = std::make_unique<DoorProcess>(start);
    drain_ = DrainTerminal(sysop_.fd(), stop_);
    if (!caller_.ReadUntil(kPausePrompt, 20000)) Fail("the door did not reach its pause");
  }
  ~WaitingDoor() {
    stop_ = true;
    drain_.join();
    close(heldSlave_);
  }
  pid_t Pid() const { return door_->Pid(); }
  void EndWithKey() {
    caller_.SendAll("x");
    if (door_->Wait() != 0) Fail("the waiting door did not end with 0");
  }

 private:
  testing::PtyPair line_, terminal_;
  LineEnd caller_, sysop_;
  int heldSlave_ = -1;
  std::unique_ptr<DoorProcess> door_;
  std::atomic<bool> stop_{false};
  std::thread drain_;
};

// The floor: a plain program blocked in read() on a raw pty; a byte ends it.
class BlockedReader {
 public:
  BlockedReader() : line_(testing::OpenPtyPair()), caller_(line_.master) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) Fail("pipe");
    std::string slave = line_.slaveName;
    pid_ = RunPlain([&] {
      int end = OpenRawSlave(slave);
      (void)!write(ready[1], "r", 1);
      char byte;
      (void)!read(end, &byte, 1);
    });
    char byte;
    (void)!read(ready[0], &byte, 1);
    close(ready[0]);
    close(ready[1]);
  }
  pid_t Pid() const { return pid_; }
  void EndWithKey() {
    caller_.SendAll("x");
    WaitExit(pid_);
  }

 private:
  testing::PtyPair line_;
  LineEnd caller_;
  pid_t pid_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  const int waitSeconds = argc > 1 ? std::atoi(argv[1]) : 60;
  const int sets = argc > 2 ? std::atoi(argv[2]) : 3;
  if (waitSeconds <= 0 || sets <= 0) Fail("usage: wait_cpu_bench [SECONDS] [SETS]");
  BenchHome home;
  std::vector<std::unique_ptr<WaitingDoor>> bare, bar;
  std::vector<std::unique_ptr<BlockedReader>> peers;
  for (int set = 0; set < sets; ++set) {
    bare.push_back(std::make_unique<WaitingDoor>(home, false));
    bar.push_back(std::make_unique<WaitingDoor>(home, true));
    peers.push_back(std::make_unique<BlockedReader>());
  }
  usleep(200 * 1000);  // each settled in its wait
  std::vector<Counter> counters;
  for (int set = 0; set < sets; ++set) {
    for (pid_t pid : {bare[set]->Pid(), bar[set]->Pid(), peers[set]->Pid()}) counters.emplace_back(pid);
  }
  for (Counter& counter : counters) counter.Start();
  sleep(static_cast<unsigned>(waitSeconds));
  std::vector<Use> used;
  for (const Counter& counter : counters) used.push_back(counter.Stop());
  for (int set = 0; set < sets; ++set) {
    bare[set]->EndWithKey();
    bar[set]->EndWithKey();
    peers[set]->EndWithKey();
  }
  // Per minute waited, the median of the sets; `which` is 0 for the door
  // without a terminal, 1 for the door with one, 2 for the peer.
  const double minutes = waitSeconds / 60.0;
  auto processor = [&](int which) {
    std::vector<double> values;
    for (int set = 0; set < sets; ++set) values.push_back(used[3 * set + which].runSeconds * 1e6 / minutes);
    return Median(values);
  };
  auto wakeUps = [&](int which) {
    std::vector<double> values;
    for (int set = 0; set < sets; ++set) values.push_back(static_cast<double>(used[3 * set + which].wakeUps) / minutes);
    return Median(values);
  };
  std::printf("waiting %d s at the closing pause on a pty, medians of %d sets side by side; peer: a program "
              "blocked in read()\n", waitSeconds, sets);
  PrintFigure("processor per minute waited, no sysop's terminal", processor(0), processor(2), "us");
  PrintFigure("processor per minute waited, sysop's terminal, status bar", processor(1), processor(2), "us");
  PrintFigure("wake-ups per minute waited, no sysop's terminal", wakeUps(0), wakeUps(2), "");
  PrintFigure("wake-ups per minute waited, sysop's terminal, status bar", wakeUps(1), wakeUps(2), "");
  return 0;
}
