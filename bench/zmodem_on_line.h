#pragma once
// What the Z-Modem benchmarks share beside the test kit: a file of random
// bytes, lrzsz's rz receiving it on the caller's end of a loopback
// connection, and the door's send run in the benchmark's own process, on
// the line opened as the door opens QUILLBROOK_COM1=fd:N.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/line/serial_line_layer_linux.h"
#include "platform/system/clock_linux.h"
#include "platform/transfer/file_transfer_linux.h"
#include "support/fake_environment.h"
#include "support/scratch_directory.h"

extern char** environ;

namespace zmodem_bench {

using namespace quillbrook;
using Steady = std::chrono::steady_clock;

// A program on its descriptors (-1: /dev/null), in `directory` unless empty.
inline pid_t Spawn(const std::vector<std::string>& words, int in, int out, int error,
                   const std::string& directory = "") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (auto [fd, into] : {std::pair{in, 0}, std::pair{out, 1}, std::pair{error, 2}}) {
    if (fd >= 0) {
      posix_spawn_file_actions_adddup2(&actions, fd, into);
    } else {
      posix_spawn_file_actions_addopen(&actions, into, "/dev/null", O_RDWR, 0);
    }
  }
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  std::vector<std::string> storage = words;
  std::vector<char*> argv;
  for (std::string& word : storage) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

inline int Reap(pid_t pid) {
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A scratch directory with a file of random bytes to send and an inbox for
// rz.
class SendScratch {
 public:
  SendScratch(const std::string& name, size_t bytes, unsigned seed)
      : scratch_("quillbrook-zmodem"), name_(name), bytes_(bytes) {
    file = scratch_.MakeDirectory("out") + "/" + name;
    std::mt19937 random(seed);
    std::string data(bytes, '\0');
    for (char& c : data) c = static_cast<char>(random());
    std::ofstream(file, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
    EmptyInbox();
  }
  std::string Inbox() const { return scratch_ / "inbox"; }
  std::string Path(const std::string& relative) const { return scratch_ / relative; }
  // Whether the whole file arrived; the inbox is emptied for the next run.
  bool Arrived() {
    std::filesystem::path got = std::filesystem::path(Inbox()) / name_;
    bool whole = std::filesystem::exists(got) && std::filesystem::file_size(got) == bytes_;
    EmptyInbox();
    return whole;
  }

  std::string file;

 private:
  void EmptyInbox() {
    std::filesystem::remove_all(Inbox());
    std::filesystem::create_directory(Inbox());
  }
  testing::ScratchDirectory scratch_;
  std::string name_;
  size_t bytes_;
};

// rz -b receiving into a directory on the caller's end; a thread notes when
// it ends.
class Receiver {
 public:
  Receiver(int callerEnd, const std::string& directory)
      : started_(Steady::now()), pid_(Spawn({"rz", "-b"}, callerEnd, callerEnd, -1, directory)) {
    reaper_ = std::thread([this] {
      status_ = Reap(pid_);
      ended_ = Steady::now();
    });
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() {
    if (reaper_.joinable()) reaper_.join();
  }
  // rz's exit code once it has ended.
  int Finish() {
    if (reaper_.joinable()) reaper_.join();
    return status_;
  }
  // From rz's start to its end, after Finish.
  double Seconds() const { return std::chrono::duration<double>(ended_ - started_).count(); }
  Steady::time_point Started() const { return started_; }

 private:
  Steady::time_point started_, ended_;
  pid_t pid_;
  int status_ = -1;
  std::thread reaper_;
};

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

// The door's side: its line on the socket (COM1 = fd:N) and its Z-Modem
// send, with the sender QUILLBROOK_SZ names (sz from PATH when empty).
class DoorSend {
 public:
  DoorSend(int socket, const std::string& sender = "") : lines_(environment_, clock_) {
    environment_.values["QUILLBROOK_COM1"] = "fd:" + std::to_string(socket);
    if (const char* path = std::getenv("PATH")) environment_.values["PATH"] = path;
    if (!sender.empty()) environment_.values["QUILLBROOK_SZ"] = sender;
    line_ = lines_.OpenPort(0, 5000, 5000);
  }
  ~DoorSend() { lines_.ClosePort(line_); }
  bool Opened() const { return line_ != nullptr; }
  TransferResult Send(const std::string& file) {
    LinuxFileTransfer transfer(environment_, clock_);
    CarrierWatch watch(*line_);
    return transfer.Send(*line_, {file}, watch);
  }

 private:
  testing::FakeEnvironment environment_;
  LinuxClock clock_;
  LinuxSerialLineLayer lines_;
  std::unique_ptr<SerialLine> line_;
};

}  // namespace zmodem_bench
