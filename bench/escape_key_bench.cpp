// The caller's ESC at the door's key wait, on a TCP loopback connection, the
// door's side run here as the door runs it (its line, its clock, WaitKey):
//   a lone ESC: the processor time the waiting thread spends from the ESC's
//   arrival to its delivery, and how long the delivery takes, against a
//   floor that blocks in poll() for the byte and then for the next one (as
//   long as the door waits for it);
//   a cursor key ESC [ A whose ESC comes 20 ms before the rest, as a slow
//   link or a split segment brings it: how many are taken as the cursor key.
// Medians of the samples.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "console/make_local_console.h"
#include "door/door.h"
#include "input/wait_key.h"
#include "platform/files/files_linux.h"
#include "platform/keyboard/make_local_keyboard.h"
#include "platform/line/line_name.h"
#include "platform/line/line_open.h"
#include "platform/line/serial_line_layer_linux.h"
#include "platform/monitor/monitor_keyboard.h"
#include "platform/monitor/node_monitor_linux.h"
#include "platform/system/clock_linux.h"
#include "platform/system/program_launcher_linux.h"
#include "support/fake_environment.h"
#include "support/median.h"
#include "support/scratch_directory.h"
#include "support/tcp_connection.h"

namespace {

using namespace quillbrook;
using Steady = std::chrono::steady_clock;

constexpr int kSamples = 15;
constexpr int kSplitMs = 20;
// The floor's wait for the byte after the ESC: as long as the door's.
constexpr int kFloorFollowMs = kEscapeWaitMs;

// As the scheduler counts it: a millisecond of work is not rounded to a tick.
double ThreadProcessorSeconds() {
  timespec used{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
  return double(used.tv_sec) + double(used.tv_nsec) * 1e-9;
}

double MsSince(Steady::time_point start) {
  return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

void SendAfter(int fd, std::string bytes, int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  (void)!write(fd, bytes.data(), bytes.size());
}

struct Sample {
  double processorMs = 0;
  double deliveryMs = 0;
};

// The door's key wait on its end of a loopback connection, its node
// offered to monitors (whose socket every test for a key serves) as in a
// real call.
class WaitingDoor {
 public:
  WaitingDoor()
      : files_(environment_), monitor_(environment_, clock_), console_(MakeLocalConsole(LocalScreenTarget::kNone)),
        keyboard_(std::make_unique<NoLocalKeyboard>(), monitor_), lines_(environment_, clock_),
        door_(Platform{files_, clock_, environment_, *console_, keyboard_, launcher_, lines_, sysop_, monitor_}) {
    environment_.values["QUILLBROOK_MONITOR_DIR"] = watch_ / "watch";
    if (!monitor_.Listen(1).empty()) std::fprintf(stderr, "no node monitor\n");
    std::optional<LineName> name = ParseLineName("fd:" + std::to_string(tcp_.bbs));
    door_.port = OpenLine(*name, 5000, 5000, false, clock_);
    tcp_.bbs = -1;  // the line has it now
    door_.flags.localMode = false;
    door_.flags.carrierWatch = true;
    door_.flags.timeLimitOn = false;
    int on = 1;
    setsockopt(tcp_.caller, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }

  // The key the wait gives for the bytes sent: first `first`, the rest
  // `afterMs` later (none when empty); the processor and the time from the
  // first bytes' arrival to the delivery.
  uint8_t Key(const std::string& first, const std::string& rest, int afterMs, Sample& sample) {
    std::thread sender([&] {
      SendAfter(tcp_.caller, first, 20);
      if (!rest.empty()) SendAfter(tcp_.caller, rest, afterMs);
    });
    pollfd arrival{door_.port->HangUpDescriptor(), POLLIN, 0};
    poll(&arrival, 1, 2000);
    const auto start = Steady::now();
    const double before = ThreadProcessorSeconds();
    const uint8_t key = WaitKey(door_);
    sample.processorMs = (ThreadProcessorSeconds() - before) * 1000;
    sample.deliveryMs = MsSince(start);
    sender.join();
    // What the wait left (the rest of a key taken as ESC) is not the next
    // sample's.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    while (door_.port->ByteWaiting()) door_.port->ReceiveByte();
    return key;
  }

 private:
  testing::ScratchDirectory watch_;
  testing::FakeEnvironment environment_;
  LinuxFileSystem files_;
  LinuxClock clock_;
  LinuxNodeMonitor monitor_;
  std::unique_ptr<ScreenConsole> console_;
  MonitorKeyboard keyboard_;
  LinuxProgramLauncher launcher_;
  LinuxSerialLineLayer lines_;
  NoSysopConsole sysop_;
  testing::TcpConnection tcp_;
  Door door_;
};

// The least a sleeping wait for the rest of a sequence costs: blocked in
// poll() until the ESC comes, then until the next byte or the wait's end.
Sample FloorLoneEscape() {
  testing::TcpConnection tcp;
  std::thread sender([&] { SendAfter(tcp.caller, "\x1b", 20); });
  pollfd ready{tcp.bbs, POLLIN, 0};
  poll(&ready, 1, 2000);
  Sample sample;
  const auto start = Steady::now();
  const double before = ThreadProcessorSeconds();
  char byte;
  (void)!read(tcp.bbs, &byte, 1);
  poll(&ready, 1, kFloorFollowMs);
  sample.processorMs = (ThreadProcessorSeconds() - before) * 1000;
  sample.deliveryMs = MsSince(start);
  sender.join();
  return sample;
}

}  // namespace

int main() {
  std::vector<double> doorProcessor, doorDelivery, floorProcessor, floorDelivery;
  int loneAsEscape = 0, splitAsCursorKey = 0;
  WaitingDoor door;
  for (int sample = 0; sample < kSamples; ++sample) {
    Sample lone;
    loneAsEscape += door.Key("\x1b", "", 0, lone) == 27 ? 1 : 0;
    doorProcessor.push_back(lone.processorMs);
    doorDelivery.push_back(lone.deliveryMs);
    Sample floor = FloorLoneEscape();
    floorProcessor.push_back(floor.processorMs);
    floorDelivery.push_back(floor.deliveryMs);
    Sample split;
    splitAsCursorKey += door.Key("\x1b", "[A", kSplitMs, split) == 200 ? 1 : 0;
  }
  std::printf("%-58s %10s %10s\n", "a lone ESC from the caller, medians", "door", "floor");
  std::printf("%-58s %10.3f %10.3f\n", "processor time from its arrival to its delivery, ms",
              testing::Median(doorProcessor), testing::Median(floorProcessor));
  std::printf("%-58s %10.1f %10.1f\n", "time from its arrival to its delivery, ms", testing::Median(doorDelivery),
              testing::Median(floorDelivery));
  std::printf("%-58s %7d/%d\n", "lone ESCs delivered as ESC", loneAsEscape, kSamples);
  std::printf("%-58s %7d/%d\n", ("cursor keys split " + std::to_string(kSplitMs) + " ms apart taken as the key").c_str(),
              splitAsCursorKey, kSamples);
  return 0;
}
