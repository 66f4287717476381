// The door's output to the caller, against a plain program that writes the
// same bytes one write per line:
//   write calls on a standard-I/O line (pipes; the kernel's syscw count) and
//   data segments the caller receives on a telnet:N loopback connection,
//   for a report of 200 conference rows;
//   delivery of a 1 MB header display file on a pty: the time from its
//   first bytes to the pause prompt after the box that says no file came,
//   at the caller's end,
//   and the writer's processor time meanwhile, for the door with its local
//   screen on /dev/null (no monitor), as a transcript into a pipe and drawn
//   on a sysop's terminal, and for a writer of one write per line, each against the floor, a program
//   writing what the door sent from there on in bulk (runs alternate,
//   pinned; medians).
// Then the time from a signal to the door's exit while its output is blocked
// on a line that is never read (pty and telnet socket).
#include <algorithm>
#include <optional>
#include <thread>

#include "door_on_line.h"

namespace {

using namespace line_bench;

constexpr int kDeliveryRuns = 41;
constexpr size_t kDisplayBytes = 1 << 20;

// The door on standard I/O over two pipes, up to its pause: its write calls
// and what it sent.
long DoorWritesOnStdio(const BenchHome& home, std::string& sent) {
  int toDoor[2], fromDoor[2];
  if (pipe2(toDoor, O_CLOEXEC) != 0 || pipe2(fromDoor, O_CLOEXEC) != 0) Fail("pipe");
  DoorStart start = OnLine(home, "stdio");
  start.standardInput = toDoor[0];
  start.standardOutput = fromDoor[1];
  DoorProcess door(start);
  close(toDoor[0]);
  close(fromDoor[1]);
  LineEnd keys(toDoor[1]), caller(fromDoor[0]);
  if (!caller.ReadUntil(kPausePrompt, 20000)) Fail("the door on stdio did not reach its pause");
  long writes = testing::ProcessField(door.Pid(), "io", "syscw");
  keys.SendAll("x");
  if (door.Wait() != 0) Fail("the door on stdio did not end with 0");
  sent = caller.received;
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
  close(toPeer[0]);
  close(fromPeer[1]);
  LineEnd keys(toPeer[1]), caller(fromPeer[0]);
  if (!caller.ReadUntil(kPausePrompt, 20000)) Fail("the peer did not deliver");
  long writes = testing::ProcessField(peer, "io", "syscw");
  keys.SendAll("x");
  WaitExit(peer);
  return writes;
}

// Data segments for the report on a telnet connection, and the bytes sent.
long DoorSegmentsOnTelnet(const BenchHome& home, std::string& sent) {
  testing::TcpConnection tcp;
  if (!tcp.Connected()) Fail("no loopback connection");
  DoorStart start = OnLine(home, "telnet:3");
  start.inherited = {{3, tcp.bbs}};
  DoorProcess door(start);
  close(tcp.bbs);
  tcp.bbs = -1;
  LineEnd caller(tcp.TakeCaller());
  if (!caller.ReadUntil(kPausePrompt, 20000)) Fail("the door on telnet did not reach its pause");
  long segments = DataSegmentsIn(caller.fd());
  caller.SendAll("x");
  if (door.Wait() != 0) Fail("the door on telnet did not end with 0");
  sent = caller.received;
  return segments;
}

long PeerSegmentsOnTcp(const std::string& bytes) {
  testing::TcpConnection tcp;
  if (!tcp.Connected()) Fail("no loopback connection");
  int bbs = tcp.bbs;
  pid_t peer = RunPlain([&] {
    WriteLineByLine(bbs, bytes);
    char key;
    (void)!read(bbs, &key, 1);
  });
  LineEnd caller(tcp.TakeCaller());
  if (!caller.ReadUntil(kPausePrompt, 20000)) Fail("the TCP peer did not deliver");
  long segments = DataSegmentsIn(caller.fd());
  caller.SendAll("x");
  WaitExit(peer);
  return segments;
}

struct Delivery {
  double seconds = 0;    // at the caller's end, first to last byte
  double processor = 0;  // of the writer meanwhile
};

// At the caller's end: the seconds from the read that brings the display
// file's first line to the read that completes the pause prompt, and the
// writer's processor time between the two.
Delivery FirstToLastByte(LineEnd& caller, pid_t writer, const char* who) {
  if (!caller.ReadUntil(BenchHome::HeaderLine(), 20000)) Fail(std::string(who) + ": no display file");
  auto first = Steady::now();
  double runBefore = testing::RunSeconds(writer);
  if (!caller.ReadUntil(kPausePrompt, 20000)) Fail(std::string(who) + ": no pause after the display file");
  return {SecondsSince(first), testing::RunSeconds(writer) - runBefore};
}

// Where a door's local screen goes.
enum class LocalScreen { kNullDevice, kPipe, kTerminal };

// The other end of a door's standard output, read as fast as the door
// writes until the door lets it go: a pipe for its transcript, or the
// sysop's terminal, a pty of 80 by 25.
class LocalScreenEnd {
 public:
  explicit LocalScreenEnd(LocalScreen kind) {
    if (kind == LocalScreen::kTerminal) {
      const testing::PtyPair pty = testing::OpenTerminal();
      reading_ = pty.master;
      door_ = open(pty.slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    } else {
      int ends[2];
      if (pipe2(ends, O_CLOEXEC) != 0) Fail("pipe");
      reading_ = ends[0];
      door_ = ends[1];
    }
    reader_ = std::thread([this] {
      char buffer[65536];
      while (read(reading_, buffer, sizeof buffer) > 0) {
      }
    });
  }
  ~LocalScreenEnd() {
    LetGo();
    reader_.join();  // the read ends once no writing end is open
    close(reading_);
  }
  int DoorsEnd() const { return door_; }
  // The door has ended: the bench's own copy of its end goes too.
  void LetGo() {
    if (door_ >= 0) close(door_);
    door_ = -1;
  }

 private:
  int reading_ = -1;
  int door_ = -1;
  std::thread reader_;
};

// The door on a pty showing the long display file, its local screen where
// asked; `shown` gets what it sent from the display file's first line to
// the pause prompt.
Delivery DoorDelivery(const BenchHome& home, LocalScreen screen, int cpu, std::string& shown) {
  testing::PtyPair pty = testing::OpenPtyPair();
  LineEnd caller(pty.master);
  DoorStart start = OnLine(home, pty.slaveName);
  std::optional<LocalScreenEnd> local;
  if (screen != LocalScreen::kNullDevice) {
    local.emplace(screen);
    start.standardOutput = local->DoorsEnd();
    if (screen == LocalScreen::kTerminal) {
      start.standardInput = local->DoorsEnd();
      start.environment["TERM"] = "xterm";
    }
  }
  DoorProcess door(start);
  PinTo(door.Pid(), cpu);
  Delivery delivery = FirstToLastByte(caller, door.Pid(), "the door on a pty");
  shown = caller.received.substr(caller.received.find(BenchHome::HeaderLine()));
  caller.SendAll("x");
  if (door.Wait() != 0) Fail("the door on a pty did not end with 0");
  if (local) local->LetGo();
  return delivery;
}

Delivery PeerDelivery(const std::string& shown, bool inBulk, int cpu) {
  testing::PtyPair pty = testing::OpenPtyPair();
  LineEnd caller(pty.master);
  std::string slave = pty.slaveName;
  pid_t peer = RunPlain([&] {
    int line = OpenRawSlave(slave);
    if (inBulk) {
      WriteInBulk(line, shown);
    } else {
      WriteLineByLine(line, shown);
    }
    char key;
    (void)!read(line, &key, 1);
  });
  PinTo(peer, cpu);
  Delivery delivery = FirstToLastByte(caller, peer, "the pty peer");
  caller.SendAll("x");
  WaitExit(peer);
  return delivery;
}

// The 1 MB display file's delivery, runs of the five writers in turn:
// the door with its local screen on /dev/null and no monitor, the door
// writing its transcript to a pipe, the door drawing on a sysop's terminal,
// the floor writing the door's bytes in bulk, and a writer of one write per
// line. Writers and reader on processors of
// their own. No upload came, so that what follows the display file is the
// short box that says so and the pause.
void CompareDeliveries() {
  BenchHome display(kDisplayBytes, 0);
  const auto [writerCpu, readerCpu] = BenchProcessors();
  PinTo(0, readerCpu);
  struct Writer {
    explicit Writer(const char* what) : name(what) {}
    const char* name;
    std::vector<double> seconds, processor;
  };
  Writer nobody("the door, standard output /dev/null, no monitor"), pipe("the door writing its transcript to a pipe"),
      terminal("the door drawing on a terminal"), bulk("floor: a bulk writer"),
      lines("a writer of one write per line");
  std::string shown;
  auto note = [](Writer& writer, Delivery delivery) {
    writer.seconds.push_back(delivery.seconds);
    writer.processor.push_back(delivery.processor);
  };
  for (int run = 0; run < kDeliveryRuns; ++run) {
    note(nobody, DoorDelivery(display, LocalScreen::kNullDevice, writerCpu, shown));
    note(pipe, DoorDelivery(display, LocalScreen::kPipe, writerCpu, shown));
    note(terminal, DoorDelivery(display, LocalScreen::kTerminal, writerCpu, shown));
    note(bulk, PeerDelivery(shown, true, writerCpu));
    note(lines, PeerDelivery(shown, false, writerCpu));
  }
  std::printf("a %zu-byte display file and the no-uploads box on a pty: %zu bytes from its first line to the pause, "
              "medians of %d, writer on processor %d, reader on %d\n",
              kDisplayBytes, shown.size(), kDeliveryRuns, writerCpu, readerCpu);
  for (const Writer* writer : {&nobody, &pipe, &terminal, &lines}) {
    std::printf("%s, against the floor:\n", writer->name);
    PrintPairedFigure("  delivery on a pty, first to last byte at the caller", writer->seconds, bulk.seconds, 1000,
                      "ms");
    PrintPairedFigure("  the writer's processor time meanwhile", writer->processor, bulk.processor, 1000, "ms");
  }
}

// Seconds from the signal to the exit of a door whose output has been
// blocked for half a second; the exit code must be `expected`.
double SignalToExit(const BenchHome& home, bool telnet, int signal, int expected) {
  testing::PtyPair pty = testing::OpenPtyPair();
  LineEnd caller(pty.master);
  testing::TcpConnection tcp;
  DoorStart start = OnLine(home, pty.slaveName);
  if (telnet) {
    int small = 4096;
    setsockopt(tcp.bbs, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(tcp.caller, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    start = OnLine(home, "telnet:3");
    start.inherited = {{3, tcp.bbs}};
  }
  DoorProcess door(start);
  usleep(500 * 1000);
  if (waitpid(door.Pid(), nullptr, WNOHANG) != 0) Fail("the door did not block on its output");
  auto sent = Steady::now();
  door.Signal(signal);
  int code = door.Wait();
  double seconds = SecondsSince(sent);
  if (code != expected) Fail("a blocked door ended with " + std::to_string(code));
  return seconds;
}

}  // namespace

int main() {
  BenchHome home;
  std::string stdioBytes, telnetBytes;
  long doorWrites = DoorWritesOnStdio(home, stdioBytes);
  long peerWrites = PeerWritesOnPipe(stdioBytes);
  long lines = std::count(stdioBytes.begin(), stdioBytes.end(), '\n');
  std::printf("report of %d conferences: %zu bytes in %ld lines\n", kConferences, stdioBytes.size(), lines);
  PrintFigure("writes to the line (stdio on pipes)", double(doorWrites), double(peerWrites), "");
  long doorSegments = DoorSegmentsOnTelnet(home, telnetBytes);
  long peerSegments = PeerSegmentsOnTcp(telnetBytes);
  PrintFigure("TCP data segments the caller receives (telnet:N)", double(doorSegments), double(peerSegments), "");

  CompareDeliveries();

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
