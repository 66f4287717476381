// Processor use of the door while the Z-Modem sender floods its standard
// error: a sender that pours zero bytes on it for 2 seconds, then runs sz
// on a 1 MB file to rz over loopback TCP, relayed by the door as fd:N.
// Its floor is the same transfer from a sender that waits the 2 seconds
// without a word. Runs alternate; medians of the door's processor time (the
// bench process is the door: it runs the relay itself).
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/line/line_open.h"
#include "platform/system/clock_linux.h"
#include "platform/system/environment.h"
#include "platform/transfer/file_transfer_linux.h"

extern char** environ;

namespace {

using namespace quillbrook;
namespace fs = std::filesystem;

constexpr size_t kFileBytes = 1u << 20;
constexpr int kRounds = 5;

struct Connection {
  int door = -1;
  int caller = -1;
};

Connection Loopback() {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener, 1);
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  Connection c;
  c.caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  connect(c.caller, reinterpret_cast<sockaddr*>(&address), sizeof address);
  c.door = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  close(listener);
  return c;
}

pid_t SpawnRz(int fd, const std::string& directory) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, 0);
  posix_spawn_file_actions_adddup2(&actions, fd, 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  char rz[] = "rz", binary[] = "-b";
  char* argv[] = {rz, binary, nullptr};
  pid_t pid = -1;
  posix_spawnp(&pid, "rz", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int Reap(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class CarrierWatch : public TransferWatch {
 public:
  explicit CarrierWatch(SerialLine& line) : line_(line) {}
  TransferStop Check(const TransferProgress&) override {
    return line_.CarrierPresent() ? TransferStop::kNone : TransferStop::kQuit;
  }

 private:
  SerialLine& line_;
};

class SenderEnvironment : public Environment {
 public:
  std::string Get(std::string_view name) const override {
    auto set = values.find(std::string(name));
    if (set != values.end()) return set->second;
    const char* value = std::getenv(std::string(name).c_str());
    return value ? value : "";
  }
  std::map<std::string, std::string> values;
};

struct Scratch {
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "quillbrook-flood-XXXXXX").string();
    root = mkdtemp(pattern.data());
    file = (root / "one.bin").string();
    std::mt19937 random(11);
    std::string bytes(kFileBytes, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    flooding = Script("flooding-sz", "timeout 2 cat /dev/zero >&2\nexec sz \"$@\"\n");
    quiet = Script("quiet-sz", "sleep 2\nexec sz \"$@\"\n");
  }
  ~Scratch() { fs::remove_all(root); }
  std::string Script(const std::string& name, const std::string& body) {
    std::string path = (root / name).string();
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0755);
    return path;
  }
  fs::path root;
  std::string file, flooding, quiet;
};

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Run {
  double cpu = 0;
  double wall = 0;
};

Run Relayed(Scratch& scratch, const std::string& sender, bool& ok) {
  fs::path inbox = scratch.root / "inbox";
  fs::remove_all(inbox);
  fs::create_directory(inbox);
  Connection c = Loopback();
  LinuxClock clock;
  SenderEnvironment environment;
  environment.values["QUILLBROOK_SZ"] = sender;
  std::unique_ptr<SerialLine> line =
      OpenLine(*ParseLineName("fd:" + std::to_string(c.door)), 5000, 5000, false, clock);
  pid_t rz = SpawnRz(c.caller, inbox.string());
  LinuxFileTransfer transfer(environment, clock);
  CarrierWatch watch(*line);
  double cpu = CpuSeconds();
  auto start = std::chrono::steady_clock::now();
  TransferResult result = transfer.Send(*line, {scratch.file}, watch);
  Run run{CpuSeconds() - cpu, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
  close(c.caller);
  line.reset();
  int rzStatus = Reap(rz);
  fs::path got = inbox / "one.bin";
  bool whole = fs::exists(got) && fs::file_size(got) == kFileBytes;
  if (!whole || rzStatus != 0 || result.outcome != TransferOutcome::kSent) {
    std::fprintf(stderr, "%s: %s, rz %d, file whole %d\n", sender.c_str(), TransferResultText(result).c_str(),
                 rzStatus, whole);
    ok = false;
  }
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  Scratch scratch;
  std::vector<double> floodCpu, floodWall, quietCpu, quietWall;
  bool ok = true;
  for (int round = 0; round < kRounds; ++round) {
    Run flood = Relayed(scratch, scratch.flooding, ok);
    Run quiet = Relayed(scratch, scratch.quiet, ok);
    floodCpu.push_back(flood.cpu);
    floodWall.push_back(flood.wall);
    quietCpu.push_back(quiet.cpu);
    quietWall.push_back(quiet.wall);
  }
  double fc = Median(floodCpu), fw = Median(floodWall), qc = Median(quietCpu), qw = Median(quietWall);
  std::printf("1 MB after 2 s of the sender's standard error, loopback TCP, median of %d\n", kRounds);
  std::printf("sender silent for 2 s (floor): door %.3f s of processor in %.2f s (%.1f%% of one core)\n", qc, qw,
              qc / qw * 100);
  std::printf("sender flooding for 2 s:       door %.3f s of processor in %.2f s (%.1f%% of one core)\n", fc, fw,
              fc / fw * 100);
  std::printf("flood cost: %.3f s of processor (flooding / silent %.1f)%s\n", fc - qc, qc > 0 ? fc / qc : 0.0,
              ok ? "" : "  (A TRANSFER FAILED)");
  return ok ? 0 : 1;
}
