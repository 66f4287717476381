// The door waiting at its closing pause, against a plain program reading
// the same kind of line:
//   the time from a key (and a cursor key) to the door's exit on a pty,
//   wake-ups per second while nothing arrives (pty, socket, stdio),
//   processor use under a flood (4 KB every 10 ms) on telnet: of NUL bytes
//   at the pause, and of keys that answer nothing at a More prompt (a file
//   the sysop types to the caller with Alt-T).
#include "door_on_line.h"

namespace {

using namespace line_bench;

constexpr int kLatencyRuns = 9;
constexpr int kIdleSeconds = 5;
constexpr int kFloodSeconds = 5;

long WakeUps(pid_t pid) {
  return ProcField(pid, "status", "voluntary_ctxt_switches") +
         ProcField(pid, "status", "nonvoluntary_ctxt_switches");
}

// Milliseconds from the key to the exit of a door waiting at its pause.
double DoorKeyToExit(const BenchHome& home, const std::string& key) {
  Pty pty;
  pid_t door = StartDoor(home, LineStart(pty.slave));
  std::string received;
  if (!ReadUntil(pty.master, kPausePrompt, received)) Fail("the door did not reach its pause");
  usleep(100 * 1000);  // settled in its wait
  auto sent = Steady::now();
  (void)!write(pty.master, key.data(), key.size());
  if (WaitExit(door) != 0) Fail("the door did not end with 0");
  return SecondsSince(sent) * 1000;
}

// A plain program blocked in read() on a raw pty ends at the first byte.
double PeerKeyToExit(const std::string& key) {
  Pty pty;
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) Fail("pipe");
  pid_t peer = RunPlain([&] {
    int slave = OpenRawSlave(pty.slave);
    (void)!write(ready[1], "r", 1);
    char byte;
    (void)!read(slave, &byte, 1);
  });
  char byte;
  (void)!read(ready[0], &byte, 1);
  close(ready[0]);
  close(ready[1]);
  usleep(100 * 1000);
  auto sent = Steady::now();
  (void)!write(pty.master, key.data(), key.size());
  WaitExit(peer);
  return SecondsSince(sent) * 1000;
}

void KeyLatency(const BenchHome& home) {
  for (const std::string key : {"x", "\x1b[A"}) {
    std::vector<double> door, peer;
    for (int run = 0; run < kLatencyRuns; ++run) {
      door.push_back(DoorKeyToExit(home, key));
      peer.push_back(PeerKeyToExit(key));
    }
    PrintFigure(key == "x" ? "key at the pause to exit, median (pty)" : "cursor key ESC [ A at the pause to exit, median (pty)",
                Median(door), Median(peer), "ms");
  }
}

// A door at its pause on one kind of line, with its caller's end.
struct WaitingDoor {
  pid_t pid = -1;
  int caller = -1;
};

// A plain program that waits in poll() for a byte on its end of a line.
pid_t PeerWaiting(int fd) {
  return RunPlain([fd] {
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, -1);
  });
}

void IdleWakeUps(const BenchHome& home) {
  Pty pty;
  SocketPair socket, stdio;
  Pty peerPty;
  SocketPair peerSocket;
  std::vector<std::pair<const char*, WaitingDoor>> doors;
  doors.push_back({"pty", {StartDoor(home, LineStart(pty.slave)), pty.master}});
  doors.push_back({"socket (fd:N)", {StartDoor(home, LineStart("fd:3", {{3, socket.ends[1]}})), socket.caller()}});
  LineStart onStdio{"stdio"};
  onStdio.standardInput = onStdio.standardOutput = stdio.ends[1];
  doors.push_back({"stdio (a socket)", {StartDoor(home, onStdio), stdio.caller()}});
  for (auto& [name, door] : doors) {
    std::string received;
    if (!ReadUntil(door.caller, kPausePrompt, received)) Fail(std::string("no pause on ") + name);
  }
  // Raw like the door's line, so that one byte wakes the peer.
  int peerSlave = OpenRawSlave(peerPty.slave);
  pid_t peers[] = {PeerWaiting(peerSlave), PeerWaiting(peerSocket.ends[1])};
  usleep(200 * 1000);
  std::vector<long> before;
  for (auto& entry : doors) before.push_back(WakeUps(entry.second.pid));
  long peerBefore = WakeUps(peers[0]) + WakeUps(peers[1]);
  sleep(kIdleSeconds);
  double peerRate = double(WakeUps(peers[0]) + WakeUps(peers[1]) - peerBefore) / 2 / kIdleSeconds;
  for (size_t i = 0; i < doors.size(); ++i) {
    double rate = double(WakeUps(doors[i].second.pid) - before[i]) / kIdleSeconds;
    PrintFigure((std::string("wake-ups per second waiting at the pause, ") + doors[i].first).c_str(), rate,
                peerRate, "/s");
    (void)!write(doors[i].second.caller, "x", 1);
    WaitExit(doors[i].second.pid);
  }
  (void)!write(peerPty.master, "x", 1);
  (void)!write(peerSocket.caller(), "x", 1);
  for (pid_t peer : peers) WaitExit(peer);
  close(peerSlave);
}

// A flood of 4 KB pieces every 10 ms to a door on telnet and to a plain
// program that reads and drops them, side by side: the processor use of
// each in % of one core.
std::pair<double, double> FloodUse(int doorCaller, pid_t door, const std::string& piece) {
  TcpPair peerLine;
  int peerEnd = peerLine.bbs;
  pid_t peer = RunPlain([peerEnd] {
    char buffer[65536];
    for (;;) {
      pollfd p{peerEnd, POLLIN, 0};
      poll(&p, 1, -1);
      ssize_t got = read(peerEnd, buffer, sizeof buffer);
      if (got <= 0) return;
    }
  });
  close(peerLine.bbs);
  peerLine.bbs = -1;
  double doorBefore = ProcessorSeconds(door), peerBefore = ProcessorSeconds(peer);
  auto start = Steady::now();
  for (int slice = 0; slice < kFloodSeconds * 100; ++slice) {
    (void)!write(doorCaller, piece.data(), piece.size());
    (void)!write(peerLine.caller, piece.data(), piece.size());
    auto due = start + std::chrono::milliseconds(10 * (slice + 1));
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(due - Steady::now()).count();
    if (left > 0) usleep(static_cast<useconds_t>(left));
  }
  double seconds = SecondsSince(start);
  double doorUse = (ProcessorSeconds(door) - doorBefore) / seconds * 100;
  double peerUse = (ProcessorSeconds(peer) - peerBefore) / seconds * 100;
  std::printf("flood: %.0f KB/s for %.1f s\n", kFloodSeconds * 100 * piece.size() / 1000.0 / seconds, seconds);
  shutdown(peerLine.caller, SHUT_RDWR);
  WaitExit(peer);
  return {doorUse, peerUse};
}

void NulFlood(const BenchHome& home) {
  TcpPair doorLine;
  pid_t door = StartDoor(home, LineStart("telnet:3", {{3, doorLine.bbs}}));
  close(doorLine.bbs);
  doorLine.bbs = -1;
  std::string received;
  if (!ReadUntil(doorLine.caller, kPausePrompt, received)) Fail("no pause on telnet");
  auto [doorUse, peerUse] = FloodUse(doorLine.caller, door, std::string(4096, '\0'));
  PrintFigure("processor use under the NUL flood, % of one core (telnet)", doorUse, peerUse, "%");
  (void)!write(doorLine.caller, "x", 1);
  if (WaitExit(door) != 0) Fail("the flooded door did not end with 0");
}

// The sysop's terminal is a pty whose screen a plain child reads and drops;
// the sysop types Alt-T and a file name there.
void MoreFlood(const BenchHome& home) {
  std::string file;
  for (int line = 1; line <= 100; ++line) file += "line " + std::to_string(line) + "\r\n";
  bbs_home::WriteBytes(home.root + "/DOOR/LONG.TXT", file);
  Pty terminal;
  int terminalMaster = terminal.master;
  pid_t drain = RunPlain([terminalMaster] {
    char buffer[65536];
    while (read(terminalMaster, buffer, sizeof buffer) > 0) {
    }
  });
  int terminalSlave = open(terminal.slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  TcpPair doorLine;
  LineStart start("telnet:3", {{3, doorLine.bbs}});
  start.standardInput = start.standardOutput = terminalSlave;
  setenv("TERM", "xterm", 1);
  pid_t door = StartDoor(home, start);
  close(doorLine.bbs);
  doorLine.bbs = -1;
  std::string received;
  if (!ReadUntil(doorLine.caller, kPausePrompt, received)) Fail("no pause on telnet with a sysop's terminal");
  (void)!write(terminal.master, "\x1bt", 2);  // Alt-T
  usleep(200 * 1000);
  (void)!write(terminal.master, "LONG.TXT\r", 9);
  if (!ReadUntil(doorLine.caller, "More? [Y/n] ", received)) Fail("no More prompt");
  auto [doorUse, peerUse] = FloodUse(doorLine.caller, door, std::string(4096, 'x'));
  PrintFigure("processor use under a key flood at a More prompt, % of one core (telnet)", doorUse, peerUse, "%");
  (void)!write(doorLine.caller, "nx", 2);
  if (WaitExit(door) != 0) Fail("the door flooded at its More prompt did not end with 0");
  close(terminalSlave);
  kill(drain, SIGKILL);
  WaitExit(drain);
}

}  // namespace

int main() {
  BenchHome home;
  KeyLatency(home);
  IdleWakeUps(home);
  NulFlood(home);
  MoreFlood(home);
  return 0;
}
