#pragma once
// What the line benchmarks share beside the test kit: a BBS home whose
// report has 200 conference rows, the door started on a caller's line of any
// kind, plain programs for the other side of a comparison, and the rows of
// figures.
#include <fcntl.h>
#include <linux/tcp.h>  // the kernel's tcp_info, with its segment counts
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bbs_home/bbs_home.h"
#include "report/upload_log.h"
#include "support/door_home.h"
#include "support/door_process.h"
#include "support/line_end.h"
#include "support/median.h"
#include "support/process_usage.h"
#include "support/pty_pair.h"
#include "support/tcp_connection.h"

namespace line_bench {

using namespace quillbrook;
using testing::DoorProcess;
using testing::DoorStart;
using testing::LineEnd;
using testing::Median;
using Steady = std::chrono::steady_clock;

constexpr int kConferences = 200;
const std::string kPausePrompt = "return to the board...";

inline double SecondsSince(Steady::time_point start) {
  return std::chrono::duration<double>(Steady::now() - start).count();
}

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::exit(1);
}

// The sample home of a remote call, with 200 conferences, each with one
// upload today, so that the report shows 200 rows (or as many as asked; none
// shows the box that says no file came). headerBytes > 0 replaces the header
// display file with one that long (lines of 77 characters).
class BenchHome : public testing::SampleHome {
 public:
  static constexpr char kHeaderLetter = 'h';

  explicit BenchHome(size_t headerBytes = 0, int conferenceCount = kConferences) : SampleHome(RemoteCall()) {
    std::vector<ConferenceRecord> conferences;
    std::vector<UploadLogRecord> log;
    for (int c = 1; c <= conferenceCount; ++c) {
      std::string dir = "C";
      dir += std::to_string(c);
      bbs_home::MakeDirectories(home / ("UP/" + dir));
      bbs_home::WriteSizedFile(home / ("UP/" + dir + "/NEW.ZIP"), 1000 + c);
      conferences.push_back(bbs_home::MakeConference("Conference " + std::to_string(c), "C:\\UP\\" + dir + "\\"));
      log.push_back(bbs_home::MakeUpload(bbs_home::DateDaysBack(0), static_cast<int16_t>(c), "NEW.ZIP"));
    }
    bbs_home::WriteRecords(home / "BBS/CONFER.CFG", conferences);
    bbs_home::WriteRecords(home / ("BBS/" + std::string(kUploadLogName)), log);
    if (headerBytes > 0) {
      std::string header;
      while (header.size() < headerBytes) header += HeaderLine() + "\r\n";
      bbs_home::WriteBytes(home / "DOOR/quillby.ans", header);
      bbs_home::WriteBytes(home / "DOOR/quillby.asc", header);
    }
  }
  // Each line of the long header display file.
  static std::string HeaderLine() { return std::string(77, kHeaderLetter); }

 private:
  static bbs_home::SampleCall RemoteCall() {
    bbs_home::SampleCall call;
    call.remote = true;
    return call;
  }
};

inline int NullDevice() {
  static const int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  return fd;
}

// The door on the line that QUILLBROOK_COM1 names, with no local screen:
// its standard output and error go to /dev/null unless the caller of this
// sets them. BENCH_DOOR_BINARY names another door binary to run.
inline DoorStart OnLine(const BenchHome& home, const std::string& line) {
  DoorStart start = home.Start();
  // Another build's door in its place, to put figures before and after a
  // change side by side.
  if (const char* door = std::getenv("BENCH_DOOR_BINARY")) start.program = door;
  start.environment["QUILLBROOK_COM1"] = line;
  start.standardOutput = NullDevice();
  return start;
}

// The slave side of a pty opened in raw mode, as a plain program would use
// it.
inline int OpenRawSlave(const std::string& name) {
  int slave = open(name.c_str(), O_RDWR | O_NOCTTY);
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  return slave;
}

// Data segments the end of a TCP connection has received so far.
inline long DataSegmentsIn(int fd) {
  tcp_info info{};
  socklen_t length = sizeof info;
  getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length);
  return static_cast<long>(info.tcpi_data_segs_in);
}

struct SocketPair {
  SocketPair() { socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends); }
  ~SocketPair() {
    close(ends[0]);
    if (ends[1] >= 0) close(ends[1]);
  }
  int caller() const { return ends[0]; }
  int ends[2];
};

// A plain program for the other side of a comparison: forked, it runs the
// body and exits.
template <typename Body>
pid_t RunPlain(Body body) {
  pid_t child = fork();
  if (child == 0) {
    body();
    _exit(0);
  }
  return child;
}

inline int WaitExit(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The peer of the output figures: what the door sent, written one write
// per line.
inline void WriteLineByLine(int fd, const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    end = end == std::string::npos ? bytes.size() : end + 1;
    size_t done = at;
    while (done < end) {
      ssize_t put = write(fd, bytes.data() + done, end - done);
      if (put <= 0) _exit(1);
      done += static_cast<size_t>(put);
    }
    at = end;
  }
}

// The peer of the delivery figures, their floor: the bytes in as few write
// calls as the line takes.
inline void WriteInBulk(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put <= 0) _exit(1);
    done += static_cast<size_t>(put);
  }
}

// Two processors for a comparison, the writer's and the reader's: BENCH_CPUS
// ("3,4") names them, else the last two this process may run on. -1 each
// when there are fewer than two.
inline std::pair<int, int> BenchProcessors() {
  if (const char* named = std::getenv("BENCH_CPUS")) {
    int writer = -1, reader = -1;
    if (std::sscanf(named, "%d,%d", &writer, &reader) == 2) return {writer, reader};
  }
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return {-1, -1};
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
  }
  if (cpus.size() < 2) return {-1, -1};
  return {cpus[cpus.size() - 2], cpus.back()};
}

// Pins a process (0: this one) to one processor; -1 leaves it free.
inline void PinTo(pid_t pid, int cpu) {
  if (cpu < 0) return;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  sched_setaffinity(pid, sizeof one, &one);
}

// Runs of the door and of its peer taken in turn: the medians, and the
// median of each pair's ratio, which a machine whose speed drifts between
// the pairs moves least.
inline void PrintPairedFigure(const char* what, const std::vector<double>& door, const std::vector<double>& peer,
                              double scale, const char* unit) {
  std::vector<double> ratios;
  for (size_t i = 0; i < door.size() && i < peer.size(); ++i) {
    if (peer[i] > 0) ratios.push_back(door[i] / peer[i]);
  }
  std::printf("%-58s door %10.4g %-4s peer %10.4g %-4s ratio %6.2fx (paired %.2fx)\n", what, Median(door) * scale,
              unit, Median(peer) * scale, unit, Median(door) / Median(peer), Median(ratios));
}

inline void PrintFigure(const char* what, double door, double peer, const char* unit) {
  if (peer > 0) {
    std::printf("%-58s door %10.4g %-4s peer %10.4g %-4s ratio %6.2fx\n", what, door, unit, peer, unit, door / peer);
  } else {
    std::printf("%-58s door %10.4g %-4s peer %10.4g %-4s\n", what, door, unit, peer, unit);
  }
}

}  // namespace line_bench
