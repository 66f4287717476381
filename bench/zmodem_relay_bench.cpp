// Z-Modem throughput: a 10 MB file sent by sz to rz over a loopback TCP
// connection, once with sz straight on the socket (the floor: no relay at
// all) and once relayed by the door through its caller's line as fd:N, each
// from the start of rz until rz has ended. Runs alternate; medians.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/environment.h"
#include "platform/system/clock_linux.h"
#include "platform/line/line_open.h"
#include "platform/transfer/file_transfer_linux.h"

extern char** environ;

namespace {

using namespace quillbrook;
namespace fs = std::filesystem;

constexpr size_t kFileBytes = 10u << 20;
constexpr int kRounds = 7;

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

pid_t SpawnOn(int fd, const std::vector<std::string>& words, const std::string& directory) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, 0);
  posix_spawn_file_actions_adddup2(&actions, fd, 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  std::vector<std::string> storage = words;
  std::vector<char*> argv;
  for (std::string& w : storage) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int Reap(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The door's own watch does as much each pass: the carrier asked once a tick.
class CarrierWatch : public TransferWatch {
 public:
  explicit CarrierWatch(SerialLine& line) : line_(line) {}
  TransferStop Check(const TransferProgress&) override {
    return line_.CarrierPresent() ? TransferStop::kNone : TransferStop::kQuit;
  }

 private:
  SerialLine& line_;
};

class PathEnvironment : public Environment {
 public:
  std::string Get(std::string_view name) const override {
    const char* value = std::getenv(std::string(name).c_str());
    return value ? value : "";
  }
};

struct Scratch {
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "quillbrook-zmodem-XXXXXX").string();
    root = mkdtemp(pattern.data());
    fs::create_directory(root / "inbox");
    file = (root / "ten.bin").string();
    std::mt19937 random(10);
    std::string bytes(kFileBytes, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  ~Scratch() { fs::remove_all(root); }
  bool Arrived() {
    fs::path got = root / "inbox" / "ten.bin";
    bool whole = fs::exists(got) && fs::file_size(got) == kFileBytes;
    fs::remove_all(root / "inbox");
    fs::create_directory(root / "inbox");
    return whole;
  }
  fs::path root;
  std::string file;
};

double Seconds(const std::function<bool()>& run, bool& ok) {
  auto start = std::chrono::steady_clock::now();
  ok = run() && ok;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool Direct(Scratch& scratch) {
  Connection c = Loopback();
  pid_t rz = SpawnOn(c.caller, {"rz", "-b"}, (scratch.root / "inbox").string());
  pid_t sz = SpawnOn(c.door, {"sz", "-b", "-q", "--", scratch.file}, "");
  close(c.caller);
  close(c.door);
  int szStatus = Reap(sz), rzStatus = Reap(rz);
  bool arrived = scratch.Arrived();
  bool ok = arrived && szStatus == 0 && rzStatus == 0;
  if (!ok) std::fprintf(stderr, "straight: sz %d, rz %d, file whole %d\n", szStatus, rzStatus, arrived);
  return ok;
}

// The transfer ends when rz does; the door takes its line back half a
// second later, once the caller's side has fallen quiet, and that time is
// told apart.
struct RelayTimes {
  double transfer = 0;
  double door = 0;
};

bool Relayed(Scratch& scratch, RelayTimes& times) {
  Connection c = Loopback();
  LinuxClock clock;
  PathEnvironment environment;
  std::unique_ptr<SerialLine> line =
      OpenLine(*ParseLineName("fd:" + std::to_string(c.door)), 5000, 5000, false, clock);
  auto start = std::chrono::steady_clock::now();
  pid_t rz = SpawnOn(c.caller, {"rz", "-b"}, (scratch.root / "inbox").string());
  int rzStatus = -1;
  std::chrono::steady_clock::time_point rzEnded;
  std::thread reaper([&] {
    rzStatus = Reap(rz);
    rzEnded = std::chrono::steady_clock::now();
  });
  LinuxFileTransfer transfer(environment, clock);
  CarrierWatch watch(*line);
  TransferResult result = transfer.Send(*line, {scratch.file}, watch);
  auto doorDone = std::chrono::steady_clock::now();
  reaper.join();
  times.transfer = std::chrono::duration<double>(rzEnded - start).count();
  times.door = std::chrono::duration<double>(doorDone - start).count();
  // The caller stays connected after rz ends, as a terminal program does.
  close(c.caller);
  line.reset();
  bool arrived = scratch.Arrived();
  bool ok = arrived && rzStatus == 0 && result.outcome == TransferOutcome::kSent;
  if (!ok) {
    std::fprintf(stderr, "relayed: %s, rz %d, file whole %d\n", TransferResultText(result).c_str(),
                 rzStatus, arrived);
  }
  return ok;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  Scratch scratch;
  std::vector<double> direct, relayed, doorBack;
  bool ok = true;
  for (int round = 0; round < kRounds; ++round) {
    direct.push_back(Seconds([&] { return Direct(scratch); }, ok));
    RelayTimes times;
    ok = Relayed(scratch, times) && ok;
    relayed.push_back(times.transfer);
    doorBack.push_back(times.door);
  }
  double d = Median(direct), r = Median(relayed);
  double mb = static_cast<double>(kFileBytes) / (1 << 20);
  std::printf("10 MB, loopback TCP, median of %d\n", kRounds);
  std::printf("sz straight on the socket:   %.3f s  %6.1f MB/s\n", d, mb / d);
  std::printf("relayed by the door (fd:N):  %.3f s  %6.1f MB/s\n", r, mb / r);
  std::printf("relay cost: %.1f%% (relayed / straight %.2f)%s\n", (r / d - 1) * 100, r / d,
              ok ? "" : "  (A TRANSFER FAILED)");
  std::printf("the door has its line back after %.3f s (the caller's side quiet for half a second)\n",
              Median(doorBack));
  return ok ? 0 : 1;
}
