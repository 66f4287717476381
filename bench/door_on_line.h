#pragma once
// What the line benchmarks share: a BBS home whose report has 200
// conference rows, the door started on a caller's line of any kind, the
// caller's end read until the closing pause, and the kernel's own counters of
// a process (write calls, wake-ups, processor time).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <linux/tcp.h>  // the kernel's tcp_info, with its segment counts
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bbs_home/bbs_home.h"

namespace line_bench {

using namespace quillbrook;
using Steady = std::chrono::steady_clock;

constexpr int kConferences = 200;
const std::string kPausePrompt = "return to the board...";

inline double SecondsSince(Steady::time_point start) {
  return std::chrono::duration<double>(Steady::now() - start).count();
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::exit(1);
}

// A sample home with 200 conferences, each with one upload today, so that
// the report shows 200 rows. headerBytes > 0 replaces the header display
// file with one that long (lines of 79 characters).
class BenchHome {
 public:
  explicit BenchHome(size_t headerBytes = 0) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillbrook-line-XXXXXX").string();
    root = mkdtemp(pattern.data());
    bbs_home::WriteSampleHome(root, 1, QUILLBROOK_SOURCE_DIR "/samples");
    std::vector<ConferenceRecord> conferences;
    std::vector<UploadLogRecord> log;
    for (int c = 1; c <= kConferences; ++c) {
      std::string dir = "C" + std::to_string(c);
      bbs_home::MakeDirectories(root + "/UP/" + dir);
      bbs_home::WriteSizedFile(root + "/UP/" + dir + "/NEW.ZIP", 1000 + c);
      conferences.push_back(bbs_home::MakeConference("Conference " + std::to_string(c), "C:\\UP\\" + dir + "\\"));
      log.push_back(bbs_home::MakeUpload(bbs_home::DateDaysBack(0), static_cast<int16_t>(c), "NEW.ZIP"));
    }
    bbs_home::WriteRecords(root + "/BBS/CONFER.CFG", conferences);
    bbs_home::WriteRecords(root + "/BBS/bramblix.dat", log);
    DropFileRecord drop = bbs_home::SampleDropFile();
    drop.SetByte(drop_field::kLocalCall, 0);
    bbs_home::WriteRecords(root + "/BBS/PCEDOOR.DA1", std::vector{drop});
    if (headerBytes > 0) {
      std::string header;
      while (header.size() < headerBytes) header += std::string(77, 'h') + "\r\n";
      bbs_home::WriteBytes(root + "/DOOR/quillby.ans", header);
      bbs_home::WriteBytes(root + "/DOOR/quillby.asc", header);
    }
  }
  ~BenchHome() { std::filesystem::remove_all(root); }
  std::string root;
};

// How the door gets its line: the environment's value and the descriptors
// it inherits (door's number, ours).
struct LineStart {
  explicit LineStart(std::string name, std::vector<std::pair<int, int>> fds = {})
      : line(std::move(name)), inherited(std::move(fds)) {}
  std::string line;                 // QUILLBROOK_COM1
  std::vector<std::pair<int, int>> inherited;
  int standardInput = -1;           // -1: /dev/null
  int standardOutput = -1;          // -1: /dev/null
  std::vector<std::string> arguments{"-N1"};
};

inline pid_t StartDoor(const BenchHome& home, const LineStart& start) {
  pid_t child = fork();
  if (child != 0) return child;
  int devNull = open("/dev/null", O_RDWR);
  dup2(start.standardInput >= 0 ? start.standardInput : devNull, 0);
  dup2(start.standardOutput >= 0 ? start.standardOutput : devNull, 1);
  dup2(devNull, 2);
  for (auto [mine, theirs] : start.inherited) {
    if (mine == theirs) fcntl(mine, F_SETFD, 0);
    else dup2(theirs, mine);
  }
  if (chdir((home.root + "/DOOR").c_str()) != 0) _exit(126);
  setenv("QUILLBROOK_DRIVE_C", home.root.c_str(), 1);
  setenv("PCEXPRESS", "C:\\BBS", 1);
  setenv("QUILLBROOK_COM1", start.line.c_str(), 1);
  std::vector<char*> argv{const_cast<char*>(QUILLBROOK_BINARY)};
  for (const std::string& a : start.arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(QUILLBROOK_BINARY, argv.data());
  _exit(127);
}

// Reads the caller's end until `text` has come; false after timeoutMs.
inline bool ReadUntil(int fd, const std::string& text, std::string& received, int timeoutMs = 20000) {
  auto deadline = Steady::now() + std::chrono::milliseconds(timeoutMs);
  while (received.find(text) == std::string::npos) {
    if (Steady::now() > deadline) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[65536];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return false;
    received.append(buffer, static_cast<size_t>(got));
  }
  return true;
}

inline int WaitExit(pid_t child, struct rusage* usage = nullptr) {
  int status = 0;
  struct rusage ignored {};
  wait4(child, &status, 0, usage ? usage : &ignored);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One field of /proc/<pid>/status or /proc/<pid>/io ("voluntary_ctxt_switches",
// "syscw").
inline long ProcField(pid_t pid, const std::string& file, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  Fail("no " + field + " in /proc/" + std::to_string(pid) + "/" + file);
}

// Processor seconds (user and system) a live process has used so far.
inline double ProcessorSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Pty {
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    grantpt(master);
    unlockpt(master);
    slave = ptsname(master);
  }
  ~Pty() { close(master); }
  int master;
  std::string slave;
};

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

// A loopback TCP connection: the caller's end and the BBS's end.
struct TcpPair {
  TcpPair() {
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    listen(listener, 1);
    caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) Fail("connect");
    bbs = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    close(listener);
  }
  ~TcpPair() {
    close(caller);
    if (bbs >= 0) close(bbs);
  }
  // Data segments the caller's end has received so far.
  long SegmentsIn() const {
    tcp_info info{};
    socklen_t length = sizeof info;
    getsockopt(caller, IPPROTO_TCP, TCP_INFO, &info, &length);
    return static_cast<long>(info.tcpi_data_segs_in);
  }
  int caller = -1;
  int bbs = -1;
};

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

inline void PrintFigure(const char* what, double door, double peer, const char* unit) {
  if (peer > 0) {
    std::printf("%-58s door %10.4g %-4s peer %10.4g %-4s ratio %6.2fx\n", what, door, unit, peer, unit, door / peer);
  } else {
    std::printf("%-58s door %10.4g %-4s peer %10.4g %-4s\n", what, door, unit, peer, unit);
  }
}

}  // namespace line_bench
