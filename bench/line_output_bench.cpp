// The door's output to the caller for a report of 200 conference rows,
// against a plain program that writes the same bytes one write per line:
//   write calls on a standard-I/O line (pipes; the kernel's syscw count),
//   data segments the caller receives on a telnet:N loopback connection,
//   time to deliver the report on a pty (the door's local run subtracted).
// Then the time from a signal to the door's exit while its output is blocked
// on a line that is never read (pty and telnet socket).
#include "door_on_line.h"

namespace {

using namespace line_bench;

constexpr int kRuns = 25;

// The door on standard I/O over two pipes, up to its pause: its write calls
// and what it sent.
long DoorWritesOnStdio(const BenchHome& home, std::string& sent) {
  int toDoor[2], fromDoor[2];
  if (pipe2(toDoor, O_CLOEXEC) != 0 || pipe2(fromDoor, O_CLOEXEC) != 0) Fail("pipe");
  LineStart start{"stdio"};
  start.standardInput = toDoor[0];
  start.standardOutput = fromDoor[1];
  pid_t door = StartDoor(home, start);
  close(toDoor[0]);
  close(fromDoor[1]);
  if (!ReadUntil(fromDoor[0], kPausePrompt, sent)) Fail("the door on stdio did not reach its pause");
  long writes = ProcField(door, "io", "syscw");
  (void)!write(toDoor[1], "x", 1);
  if (WaitExit(door) != 0) Fail("the door on stdio did not end with 0");
  close(toDoor[1]);
  close(fromDoor[0]);
  return writes;
}

long PeerWritesOnPipe(const std::string& bytes) {
  int toPeer[2], fromPeer[2];
  if (pipe2(toPeer, O_CLOEXEC) != 0 || pipe2(fromPeer, O_CLOEXEC) != 0) Fail("pipe");
  pid_t peer = RunPlain([&] {
    WriteLineByLine(fromPeer[1], bytes);
    char key;
    (void)!read(toPeer[0], &key, 1);
  });
  std::string received;
  if (!ReadUntil(fromPeer[0], kPausePrompt, received)) Fail("the peer did not deliver");
  long writes = ProcField(peer, "io", "syscw");
  (void)!write(toPeer[1], "x", 1);
  WaitExit(peer);
  for (int fd : {toPeer[0], toPeer[1], fromPeer[0], fromPeer[1]}) close(fd);
  return writes;
}

// Data segments for the report on a telnet connection, and the bytes sent.
long DoorSegmentsOnTelnet(const BenchHome& home, std::string& sent) {
  TcpPair tcp;
  pid_t door = StartDoor(home, LineStart("telnet:3", {{3, tcp.bbs}}));
  close(tcp.bbs);
  tcp.bbs = -1;
  if (!ReadUntil(tcp.caller, kPausePrompt, sent)) Fail("the door on telnet did not reach its pause");
  long segments = tcp.SegmentsIn();
  (void)!write(tcp.caller, "x", 1);
  if (WaitExit(door) != 0) Fail("the door on telnet did not end with 0");
  return segments;
}

long PeerSegmentsOnTcp(const std::string& bytes) {
  TcpPair tcp;
  pid_t peer = RunPlain([&] {
    WriteLineByLine(tcp.bbs, bytes);
    char key;
    (void)!read(tcp.bbs, &key, 1);
  });
  std::string received;
  if (!ReadUntil(tcp.caller, kPausePrompt, received)) Fail("the TCP peer did not deliver");
  long segments = tcp.SegmentsIn();
  (void)!write(tcp.caller, "x", 1);
  WaitExit(peer);
  return segments;
}

// Seconds from the start of a door to the caller's having the whole report
// on a pty; the key then ends the door.
double DoorDeliveryOnPty(const BenchHome& home, std::string& sent) {
  Pty pty;
  auto start = Steady::now();
  pid_t door = StartDoor(home, LineStart(pty.slave));
  sent.clear();
  if (!ReadUntil(pty.master, kPausePrompt, sent)) Fail("the door on a pty did not reach its pause");
  double seconds = SecondsSince(start);
  (void)!write(pty.master, "x", 1);
  if (WaitExit(door) != 0) Fail("the door on a pty did not end with 0");
  return seconds;
}

// The same door run in local mode, its transcript read from a pipe: the
// part of the time that is not output to the caller.
double DoorLocalRun(const BenchHome& home) {
  int transcript[2];
  if (pipe2(transcript, O_CLOEXEC) != 0) Fail("pipe");
  LineStart start{""};
  start.arguments = {"-N1", "-L"};
  start.standardOutput = transcript[1];
  auto begin = Steady::now();
  pid_t door = StartDoor(home, start);
  close(transcript[1]);
  std::string shown;
  if (!ReadUntil(transcript[0], kPausePrompt, shown)) Fail("the local run did not reach its pause");
  double seconds = SecondsSince(begin);
  kill(door, SIGTERM);
  WaitExit(door);
  close(transcript[0]);
  return seconds;
}

double PeerDeliveryOnPty(const std::string& bytes) {
  Pty pty;
  auto start = Steady::now();
  pid_t peer = RunPlain([&] {
    int slave = OpenRawSlave(pty.slave);
    WriteLineByLine(slave, bytes);
    char key;
    (void)!read(slave, &key, 1);
  });
  std::string received;
  if (!ReadUntil(pty.master, kPausePrompt, received)) Fail("the pty peer did not deliver");
  double seconds = SecondsSince(start);
  (void)!write(pty.master, "x", 1);
  WaitExit(peer);
  return seconds;
}

// Seconds from the signal to the exit of a door whose output has been
// blocked for half a second; the exit code must be `expected`.
double SignalToExit(const BenchHome& home, bool telnet, int signal, int expected) {
  Pty pty;
  TcpPair tcp;
  LineStart start{pty.slave};
  if (telnet) {
    int small = 4096;
    setsockopt(tcp.bbs, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(tcp.caller, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    start = LineStart("telnet:3", {{3, tcp.bbs}});
  }
  pid_t door = StartDoor(home, start);
  usleep(500 * 1000);
  if (waitpid(door, nullptr, WNOHANG) != 0) Fail("the door did not block on its output");
  auto sent = Steady::now();
  kill(door, signal);
  int code = WaitExit(door);
  double seconds = SecondsSince(sent);
  if (code != expected) Fail("a blocked door ended with " + std::to_string(code));
  return seconds;
}

}  // namespace

int main() {
  BenchHome home;
  std::string stdioBytes, telnetBytes, ptyBytes;
  long doorWrites = DoorWritesOnStdio(home, stdioBytes);
  long peerWrites = PeerWritesOnPipe(stdioBytes);
  long lines = std::count(stdioBytes.begin(), stdioBytes.end(), '\n');
  std::printf("report of %d conferences: %zu bytes in %ld lines\n", kConferences, stdioBytes.size(), lines);
  PrintFigure("writes to the line (stdio on pipes)", double(doorWrites), double(peerWrites), "");
  long doorSegments = DoorSegmentsOnTelnet(home, telnetBytes);
  long peerSegments = PeerSegmentsOnTcp(telnetBytes);
  PrintFigure("TCP data segments the caller receives (telnet:N)", double(doorSegments), double(peerSegments), "");

  std::vector<double> remote, local, peer;
  for (int run = 0; run < kRuns; ++run) {
    remote.push_back(DoorDeliveryOnPty(home, ptyBytes));
    local.push_back(DoorLocalRun(home));
    peer.push_back(PeerDeliveryOnPty(ptyBytes));
  }
  double output = std::max(0.0, Median(remote) - Median(local));
  std::printf("delivery on a pty, medians of %d: door %.4f s, of it the local run %.4f s\n", kRuns,
              Median(remote), Median(local));
  PrintFigure("time to deliver the report on a pty (output part)", output, Median(peer), "s");

  BenchHome blocked(60 * 1024);
  for (bool telnet : {false, true}) {
    for (auto [signal, code] : {std::pair{SIGHUP, 99}, std::pair{SIGTERM, 0}}) {
      double seconds = SignalToExit(blocked, telnet, signal, code);
      std::printf("%-58s %.4f s (exit %d)\n",
                  (std::string("signal to exit, output blocked on ") + (telnet ? "telnet" : "a pty") +
                   (signal == SIGHUP ? ", SIGHUP" : ", SIGTERM")).c_str(),
                  seconds, code);
    }
  }
  return 0;
}
