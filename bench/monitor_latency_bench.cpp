// Node monitor latency, medians of many samples:
//   key:    a key typed on the monitor's terminal until the door's wait has it
//   screen: a print on the door's screen until the monitor's terminal shows it
// The door's side runs here, as the door runs it: the monitor socket's
// descriptor is what its wait blocks on. The real quillbrook-monitor sits on
// a pty whose master plays the sysop's terminal. The floor beside it is the
// least that does the same job: one relay process between that terminal and
// a socket, forwarding bytes as they come.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/monitor/node_monitor_linux.h"
#include "platform/screen/speaker.h"
#include "platform/system/clock_linux.h"
#include "platform/system/environment_linux.h"
#include "support/median.h"
#include "support/pty_pair.h"
#include "support/read_until.h"

namespace {

using namespace quillbrook;
using Clock = std::chrono::steady_clock;
constexpr int kSamples = 300;

// A terminal of 80 by 25 for the monitor or the relay.
// Throws away what the terminal has to read now.
void Drain(int fd) {
  char bytes[65536];
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0) return;
    if (read(fd, bytes, sizeof bytes) <= 0) return;
  }
}

// Reads the terminal until the text shows in what it got; false after 2 s.
bool ReadUntil(int fd, const std::string& text) {
  std::string seen;
  return testing::ReadUntil(fd, text, seen, 2000);
}

double Ms(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// A marker whose every character differs from the last sample's, so that the
// presenter redraws all of it and it shows as one run of characters.
std::string Marker(int sample) {
  std::string text = "mark";
  for (int i = 0; i < 8; ++i) text += static_cast<char>('A' + (sample + i * 3) % 26);
  return text;
}

struct Figures {
  double keyMs = 0, screenMs = 0;
};

Figures MeasureMonitor() {
  const std::string directory =
      (std::filesystem::temp_directory_path() / ("quillbrook-bench-" + std::to_string(getpid()))).string();
  setenv("QUILLBROOK_MONITOR_DIR", directory.c_str(), 1);  // for the monitor's process too
  ProcessEnvironment environment;
  LinuxClock clock;
  LinuxNodeMonitor door(environment, clock);
  if (!door.Listen(1).empty()) return {};
  SilentSpeaker speaker;
  TextScreen screen(speaker);
  door.ShowScreen(screen);

  testing::PtyPair pty = testing::OpenTerminal();
  const pid_t monitor = fork();
  if (monitor == 0) {
    testing::TakeTerminal(pty);
    execl(QUILLBROOK_MONITOR_BINARY, QUILLBROOK_MONITOR_BINARY, "1", nullptr);
    _exit(127);
  }
  while (door.PeerCount() == 0 || door.QueuedBytes() > 0) {
    pollfd ready{door.PollDescriptor(), POLLIN, 0};
    poll(&ready, 1, 10);
    door.KeyWaiting();
    Drain(pty.master);
  }
  ReadUntil(pty.master, "\x1b[?7l");

  std::vector<double> keys, screens;
  for (int sample = 0; sample < kSamples; ++sample) {
    Drain(pty.master);
    const auto typed = Clock::now();
    (void)!write(pty.master, "k", 1);
    while (!door.KeyWaiting()) {
      pollfd ready{door.PollDescriptor(), POLLIN, 0};
      poll(&ready, 1, 1000);
    }
    keys.push_back(Ms(typed));
    door.ReadKey();

    const std::string marker = Marker(sample);
    const auto printed = Clock::now();
    screen.MoveTo(1, 10);
    for (char c : marker) screen.WriteByte(static_cast<uint8_t>(c));
    door.ShowScreen(screen);
    while (door.QueuedBytes() > 0) door.ShowScreen(screen);
    if (!ReadUntil(pty.master, marker)) break;
    screens.push_back(Ms(printed));
  }
  door.End(0);
  waitpid(monitor, nullptr, 0);
  close(pty.master);
  std::filesystem::remove_all(directory);
  return {testing::Median(keys), testing::Median(screens)};
}

// The floor: a relay between the terminal and a socket, nothing more.
Figures MeasureFloor() {
  int sockets[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, sockets);
  testing::PtyPair pty = testing::OpenTerminal();
  const pid_t relay = fork();
  if (relay == 0) {
    testing::TakeTerminal(pty);
    close(sockets[0]);
    termios raw{};
    tcgetattr(0, &raw);
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);
    pollfd ends[2] = {{0, POLLIN, 0}, {sockets[1], POLLIN, 0}};
    char bytes[65536];
    for (;;) {
      if (poll(ends, 2, -1) <= 0) continue;
      if (ends[0].revents & POLLIN) {
        const ssize_t count = read(0, bytes, sizeof bytes);
        if (count <= 0 || write(sockets[1], bytes, count) != count) _exit(0);
      }
      if (ends[1].revents & (POLLIN | POLLHUP)) {
        const ssize_t count = read(sockets[1], bytes, sizeof bytes);
        if (count <= 0 || write(1, bytes, count) != count) _exit(0);
      }
    }
  }
  close(sockets[1]);
  usleep(100000);  // the relay has made its terminal raw
  std::vector<double> keys, screens;
  for (int sample = 0; sample < kSamples; ++sample) {
    Drain(pty.master);
    const auto typed = Clock::now();
    (void)!write(pty.master, "k", 1);
    char key;
    (void)!read(sockets[0], &key, 1);
    keys.push_back(Ms(typed));

    const std::string marker = Marker(sample);
    const auto printed = Clock::now();
    (void)!write(sockets[0], marker.data(), marker.size());
    if (!ReadUntil(pty.master, marker)) break;
    screens.push_back(Ms(printed));
  }
  close(sockets[0]);
  kill(relay, SIGTERM);
  waitpid(relay, nullptr, 0);
  close(pty.master);
  return {testing::Median(keys), testing::Median(screens)};
}

}  // namespace

int main() {
  signal(SIGPIPE, SIG_IGN);
  const Figures floor = MeasureFloor();
  const Figures monitor = MeasureMonitor();
  std::printf("%-8s %12s %12s %8s\n", "latency", "monitor ms", "floor ms", "ratio");
  std::printf("%-8s %12.3f %12.3f %8.2f\n", "key", monitor.keyMs, floor.keyMs, monitor.keyMs / floor.keyMs);
  std::printf("%-8s %12.3f %12.3f %8.2f\n", "screen", monitor.screenMs, floor.screenMs,
              monitor.screenMs / floor.screenMs);
  std::printf("medians of %d samples each; goal under 10 ms each\n", kSamples);
  return 0;
}
