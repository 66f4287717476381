#pragma once
// The sending program as a child of the door: started without a shell in a
// process group of its own, with pipes as its standard input, output and
// error, all three non-blocking on the door's side. Whatever happens, the
// object does not go away before the program has ended and been reaped.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/system/clock.h"

namespace quillbrook {

// How long a program has between SIGTERM and SIGKILL.
constexpr uint32_t kSenderGraceMs = 3000;

class SenderProcess {
 public:
  // Empty when the program cannot be started (no such file, not a program).
  static std::optional<SenderProcess> Start(const std::string& program,
                                            const std::vector<std::string>& arguments);
  ~SenderProcess();
  SenderProcess(SenderProcess&& other) noexcept;
  SenderProcess& operator=(SenderProcess&&) = delete;
  SenderProcess(const SenderProcess&) = delete;
  SenderProcess& operator=(const SenderProcess&) = delete;

  int InputFd() const { return input_; }    // the program's standard input
  int OutputFd() const { return output_; }  // its standard output
  int ErrorFd() const { return error_; }    // its standard error
  pid_t Pid() const { return pid_; }
  void CloseInput();

  // The program's exit status once it has ended (128 + signal number when
  // a signal ended it), else nothing; reaps it when it has.
  std::optional<int> Ended();
  // Waits up to graceMs for the end, on the clock; then SIGTERM to the
  // program's group, graceMs more, and SIGKILL. Gives the exit status.
  int Finish(Clock& clock, uint32_t graceMs);
  // SIGTERM to the group at once, SIGKILL after the grace.
  int Stop(Clock& clock, uint32_t graceMs);

 private:
  SenderProcess() = default;
  bool WaitEnd(Clock& clock, uint32_t graceMs);
  void CloseAll();

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int error_ = -1;
  std::optional<int> status_;
};

}  // namespace quillbrook
