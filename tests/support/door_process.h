#pragma once
// The door binary as a child process the test talks to while it runs:
// what it prints locally is collected, signals can be sent, its exit awaited.
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace quillbrook::testing {

struct DoorStart {
  static constexpr int kClosed = -2;  // for standardError: the door starts with descriptor 2 closed
  std::vector<std::string> arguments;
  std::map<std::string, std::string> environment;
  std::string currentDirectory;
  int standardInput = -1;   // -1: /dev/null
  int standardOutput = -1;  // -1: a pipe the test reads (also standard error)
  int standardError = -1;   // -1: the pipe above, or /dev/null when standardOutput is given; or kClosed
  std::vector<std::pair<int, int>> inherited;  // {descriptor in the door, test's descriptor}
  // The door's standard input, a terminal, is its controlling terminal
  // (/dev/tty) in a session of its own, as a BBS that runs it on a pty does.
  bool controllingTerminal = false;
  long long fileSizeLimit = -1;  // RLIMIT_FSIZE in bytes; -1 leaves it as it is
  std::string program = QUILLBROOK_BINARY;
};

class DoorProcess {
 public:
  explicit DoorProcess(const DoorStart& start);
  ~DoorProcess();
  DoorProcess(const DoorProcess&) = delete;
  DoorProcess& operator=(const DoorProcess&) = delete;

  // Collects local output until it holds `text` (true) or the time is up.
  bool WaitForOutput(const std::string& text, int timeoutMs = 10000);
  void Signal(int signal);
  // Collects the rest of the output and the exit code (-1 when killed),
  // returning as the door ends.
  int Wait(int timeoutMs = 30000);
  pid_t Pid() const { return pid_; }
  // The processor time (user and system) the running door has used so far.
  double ProcessorSeconds() const;

  std::string output;

 private:
  void ReadSome(int timeoutMs);

  pid_t pid_ = -1;
  std::string monitorDirectory_;  // made for the door when the test names none
  int outputFd_ = -1;
  bool exited_ = false;
  int exitCode_ = -1;
};

}  // namespace quillbrook::testing
