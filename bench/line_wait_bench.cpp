// The door waiting at its closing pause, against a plain program reading
// the same kind of line:
//   the time from a key (and a cursor key) to the door's exit on a pty,
//   the time from a SIGTERM, which hangs the caller up, to the door's exit
//   on a pty and on a socket, against a SIGHUP, which ends the call the
//   same way but for the hang-up,
//   wake-ups per second while nothing arrives (pty, socket, stdio),
//   processor use under a flood (4 KB every 10 ms) on telnet: of NUL bytes
//   at the pause, and of keys that answer nothing at a More prompt (a file
//   the sysop types to the caller with Alt-T).
#include <poll.h>

#include <memory>

#include "door_on_line.h"

namespace {

using namespace line_bench;

constexpr int kLatencyRuns = 9;
constexpr int kIdleSeconds = 5;
constexpr int kFloodSeconds = 5;

long WakeUps(pid_t pid) {
  long count = testing::ContextSwitches(pid);
  if (count < 0) Fail("no context switches of " + std::to_string(pid));
  return count;
}

// Milliseconds from the key to the exit of a door waiting at its pause.
double DoorKeyToExit(const BenchHome& home, const std::string& key) {
  testing::PtyPair pty = testing::OpenPtyPair();
  LineEnd caller(pty.master);
  DoorProcess door(OnLine(home, pty.slaveName));
  if (!caller.ReadUntil(kPausePrompt, 20000)) Fail("the door did not reach its pause");
  usleep(100 * 1000);  // settled in its wait
  auto sent = Steady::now();
  caller.SendAll(key);
  if (door.Wait() != 0) Fail("the door did not end with 0");
  return SecondsSince(sent) * 1000;
}

// A plain program blocked in read() on a raw pty ends at the first byte.
double PeerKeyToExit(const std::string& key) {
  testing::PtyPair pty = testing::OpenPtyPair();
  LineEnd caller(pty.master);
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) Fail("pipe");
  pid_t peer = RunPlain([&] {
    int slave = OpenRawSlave(pty.slaveName);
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
  caller.SendAll(key);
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

// Milliseconds from the signal to the exit of a door waiting at its pause,
// on a pty or a socket.
double SignalAtPauseToExit(const BenchHome& home, bool socket, int signal) {
  testing::PtyPair pty = testing::OpenPtyPair();
  SocketPair pair;
  DoorStart start = OnLine(home, pty.slaveName);
  if (socket) {
    start = OnLine(home, "fd:3");
    start.inherited = {{3, pair.ends[1]}};
  }
  DoorProcess door(start);
  LineEnd caller(socket ? dup(pair.caller()) : dup(pty.master));
  if (!caller.ReadUntil(kPausePrompt, 20000)) Fail("the door did not reach its pause");
  usleep(100 * 1000);
  auto sent = Steady::now();
  door.Signal(signal);
  int code = door.Wait();
  double ms = SecondsSince(sent) * 1000;
  if (code != (signal == SIGHUP ? 99 : 0)) Fail("the signalled door ended with " + std::to_string(code));
  close(pty.master);
  return ms;
}

void HangUpAtPause(const BenchHome& home) {
  for (bool socket : {false, true}) {
    std::vector<double> hangUp, lost;
    for (int run = 0; run < kLatencyRuns; ++run) {
      hangUp.push_back(SignalAtPauseToExit(home, socket, SIGTERM));
      lost.push_back(SignalAtPauseToExit(home, socket, SIGHUP));
    }
    PrintFigure(socket ? "hang-up (SIGTERM) at the pause to exit vs SIGHUP, socket"
                       : "hang-up (SIGTERM) at the pause to exit vs SIGHUP, pty",
                Median(hangUp), Median(lost), "ms");
  }
}

// A door at its pause on one kind of line, with its caller's end.
struct WaitingDoor {
  WaitingDoor(const char* kind, const DoorStart& start, int callerEnd)
      : name(kind), door(start), caller(callerEnd) {}
  const char* name;
  DoorProcess door;
  LineEnd caller;
};

// A plain program that waits in poll() for a byte on its end of a line.
pid_t PeerWaiting(int fd) {
  return RunPlain([fd] {
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, -1);
  });
}

void IdleWakeUps(const BenchHome& home) {
  testing::PtyPair pty = testing::OpenPtyPair();
  SocketPair socket, stdio;
  testing::PtyPair peerPty = testing::OpenPtyPair();
  LineEnd peerPtyCaller(peerPty.master);
  SocketPair peerSocket;
  std::vector<std::unique_ptr<WaitingDoor>> doors;
  doors.push_back(std::make_unique<WaitingDoor>("pty", OnLine(home, pty.slaveName), pty.master));
  DoorStart onSocket = OnLine(home, "fd:3");
  onSocket.inherited = {{3, socket.ends[1]}};
  doors.push_back(std::make_unique<WaitingDoor>("socket (fd:N)", onSocket, dup(socket.caller())));
  DoorStart onStdio = OnLine(home, "stdio");
  onStdio.standardInput = onStdio.standardOutput = stdio.ends[1];
  doors.push_back(std::make_unique<WaitingDoor>("stdio (a socket)", onStdio, dup(stdio.caller())));
  for (auto& waiting : doors) {
    if (!waiting->caller.ReadUntil(kPausePrompt, 20000)) Fail(std::string("no pause on ") + waiting->name);
  }
  // Raw like the door's line, so that one byte wakes the peer.
  int peerSlave = OpenRawSlave(peerPty.slaveName);
  pid_t peers[] = {PeerWaiting(peerSlave), PeerWaiting(peerSocket.ends[1])};
  usleep(200 * 1000);
  std::vector<long> before;
  for (auto& waiting : doors) before.push_back(WakeUps(waiting->door.Pid()));
  long peerBefore = WakeUps(peers[0]) + WakeUps(peers[1]);
  sleep(kIdleSeconds);
  double peerRate = double(WakeUps(peers[0]) + WakeUps(peers[1]) - peerBefore) / 2 / kIdleSeconds;
  for (size_t i = 0; i < doors.size(); ++i) {
    double rate = double(WakeUps(doors[i]->door.Pid()) - before[i]) / kIdleSeconds;
    PrintFigure((std::string("wake-ups per second waiting at the pause, ") + doors[i]->name).c_str(), rate,
                peerRate, "/s");
    doors[i]->caller.SendAll("x");
    doors[i]->door.Wait();
  }
  peerPtyCaller.SendAll("x");
  (void)!write(peerSocket.caller(), "x", 1);
  for (pid_t peer : peers) WaitExit(peer);
  close(peerSlave);
}

// A flood of 4 KB pieces every 10 ms to a door on telnet and to a plain
// program that reads and drops them, side by side: the processor use of
// each in % of one core.
std::pair<double, double> FloodUse(LineEnd& doorCaller, pid_t door, const std::string& piece) {
  testing::TcpConnection peerLine;
  if (!peerLine.Connected()) Fail("no loopback connection");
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
  double doorBefore = testing::RunSeconds(door), peerBefore = testing::RunSeconds(peer);
  auto start = Steady::now();
  for (int slice = 0; slice < kFloodSeconds * 100; ++slice) {
    doorCaller.SendAll(piece);
    (void)!write(peerLine.caller, piece.data(), piece.size());
    auto due = start + std::chrono::milliseconds(10 * (slice + 1));
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(due - Steady::now()).count();
    if (left > 0) usleep(static_cast<useconds_t>(left));
  }
  double seconds = SecondsSince(start);
  double doorUse = (testing::RunSeconds(door) - doorBefore) / seconds * 100;
  double peerUse = (testing::RunSeconds(peer) - peerBefore) / seconds * 100;
  std::printf("flood: %.0f KB/s for %.1f s\n", kFloodSeconds * 100 * piece.size() / 1000.0 / seconds, seconds);
  shutdown(peerLine.caller, SHUT_RDWR);
  WaitExit(peer);
  return {doorUse, peerUse};
}

// The door on telnet:3 of a loopback connection whose caller's end is
// `caller`'s.
DoorStart OnTelnet(const BenchHome& home, testing::TcpConnection& tcp) {
  if (!tcp.Connected()) Fail("no loopback connection");
  DoorStart start = OnLine(home, "telnet:3");
  start.inherited = {{3, tcp.bbs}};
  return start;
}

void NulFlood(const BenchHome& home) {
  testing::TcpConnection doorLine;
  DoorProcess door(OnTelnet(home, doorLine));
  close(doorLine.bbs);
  doorLine.bbs = -1;
  LineEnd caller(doorLine.TakeCaller());
  if (!caller.ReadUntil(kPausePrompt, 20000)) Fail("no pause on telnet");
  auto [doorUse, peerUse] = FloodUse(caller, door.Pid(), std::string(4096, '\0'));
  PrintFigure("processor use under the NUL flood, % of one core (telnet)", doorUse, peerUse, "%");
  caller.SendAll("x");
  if (door.Wait() != 0) Fail("the flooded door did not end with 0");
}

// The sysop's terminal is a pty whose screen a plain child reads and drops;
// the sysop types Alt-T and a file name there.
void MoreFlood(const BenchHome& home) {
  std::string file;
  for (int line = 1; line <= 100; ++line) file += "line " + std::to_string(line) + "\r\n";
  bbs_home::WriteBytes(home.home / "DOOR/LONG.TXT", file);
  testing::PtyPair terminal = testing::OpenPtyPair();
  LineEnd sysop(terminal.master);
  int terminalMaster = terminal.master;
  pid_t drain = RunPlain([terminalMaster] {
    char buffer[65536];
    while (read(terminalMaster, buffer, sizeof buffer) > 0) {
    }
  });
  int terminalSlave = open(terminal.slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  testing::TcpConnection doorLine;
  DoorStart start = OnTelnet(home, doorLine);
  start.standardInput = start.standardOutput = terminalSlave;
  start.environment["TERM"] = "xterm";
  DoorProcess door(start);
  close(doorLine.bbs);
  doorLine.bbs = -1;
  LineEnd caller(doorLine.TakeCaller());
  if (!caller.ReadUntil(kPausePrompt, 20000)) Fail("no pause on telnet with a sysop's terminal");
  sysop.SendAll("\x1bt");  // Alt-T
  usleep(200 * 1000);
  sysop.SendAll("LONG.TXT\r");
  if (!caller.ReadUntil("More? [Y/n] ", 20000)) Fail("no More prompt");
  auto [doorUse, peerUse] = FloodUse(caller, door.Pid(), std::string(4096, 'x'));
  PrintFigure("processor use under a key flood at a More prompt, % of one core (telnet)", doorUse, peerUse, "%");
  caller.SendAll("nx");
  if (door.Wait() != 0) Fail("the door flooded at its More prompt did not end with 0");
  close(terminalSlave);
  kill(drain, SIGKILL);
  WaitExit(drain);
}

}  // namespace

int main() {
  BenchHome home;
  KeyLatency(home);
  HangUpAtPause(home);
  IdleWakeUps(home);
  NulFlood(home);
  MoreFlood(home);
  return 0;
}
