/*
 * Runs a host program as a child process and waits for it, turning a failed start or death by
 * signal into -1.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/program_launcher.h"

namespace quillbrook {

int LinuxProgramLauncher::Run(const std::string& hostProgram,
                              const std::vector<std::string>& arguments) {
  std::vector<std::string> storage{hostProgram};
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  // The pointers are taken once storage is complete, since its growth could move the strings they
  // point into.
  std::vector<char*> argv;
  for (std::string& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    execv(hostProgram.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // The child exits with 127 when execv returns, so that status counts as not started.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int LinuxProgramLauncher::RunShell() {
  const char* shell = std::getenv("SHELL");
  return Run(shell && *shell ? shell : "/bin/sh", {});
}

}  // namespace quillbrook
