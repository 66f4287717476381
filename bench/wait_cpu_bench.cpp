// Processor use of a door waiting at its closing pause: the door runs on a
// pty as the caller's line, waits 10 seconds for a key, then gets one. The
// child's user and system time come from wait4. It runs twice side by side:
// without a sysop's terminal (the floor), and with one (a second pty, read
// and thrown away), where the status bar is drawn and kept up to date.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "bbs_home/bbs_home.h"
#include "door_on_line.h"

namespace {

using namespace quillbrook;

using line_bench::ReadUntil;

struct Pty {
  int master;
  std::string slave;
};

Pty OpenPty() {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  grantpt(master);
  unlockpt(master);
  return {master, ptsname(master)};
}

// Reads the sysop's terminal until told to stop. The bench keeps the slave
// open meanwhile, so the master never reports a hang-up.
std::thread DrainTerminal(int master, const std::atomic<bool>& stop) {
  return std::thread([master, &stop] {
    char buffer[4096];
    while (!stop) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 100) < 0) return;
      if ((p.revents & POLLIN) && read(master, buffer, sizeof buffer) <= 0) return;
    }
  });
}

// Processor seconds of one run of the door that waits so long at its pause.
double RunDoorWaiting(int waitSeconds, bool sysopTerminal) {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillbrook-wait-XXXXXX").string();
  std::string root = mkdtemp(pattern.data());
  bbs_home::WriteSampleHome(root, 1, QUILLBROOK_SOURCE_DIR "/samples");
  DropFileRecord drop = bbs_home::SampleDropFile();
  drop.SetByte(drop_field::kLocalCall, 0);
  bbs_home::WriteRecords(root + "/BBS/PCEDOOR.DA1", std::vector{drop});
  Pty line = OpenPty();
  int master = line.master;
  std::string slave = line.slave;
  Pty terminal = OpenPty();
  int heldSlave = open(terminal.slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  pid_t child = fork();
  if (child == 0) {
    int devNull = open("/dev/null", O_RDWR);
    int local = sysopTerminal ? open(terminal.slave.c_str(), O_RDWR | O_NOCTTY) : devNull;
    dup2(local, 0);
    dup2(local, 1);
    dup2(devNull, 2);
    setenv("TERM", "xterm", 1);
    if (chdir((root + "/DOOR").c_str()) != 0) _exit(126);
    setenv("QUILLBROOK_DRIVE_C", root.c_str(), 1);
    setenv("PCEXPRESS", "C:\\BBS", 1);
    setenv("QUILLBROOK_COM1", slave.c_str(), 1);
    execl(QUILLBROOK_BINARY, QUILLBROOK_BINARY, "-N1", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::atomic<bool> stop{false};
  std::thread drain = DrainTerminal(terminal.master, stop);
  std::string received;
  if (!ReadUntil(master, "return to the board...", received)) {
    std::fprintf(stderr, "the door did not reach its pause\n");
    std::exit(1);
  }
  std::this_thread::sleep_for(std::chrono::seconds(waitSeconds));
  (void)!write(master, "x", 1);
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  close(master);
  stop = true;
  drain.join();
  close(heldSlave);
  close(terminal.master);
  std::filesystem::remove_all(root);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the door ended with status %d\n", status);
    std::exit(1);
  }
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
         usage.ru_stime.tv_usec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  int waitSeconds = argc > 1 ? std::atoi(argv[1]) : 10;
  for (bool sysopTerminal : {false, true}) {
    double startAndReport = RunDoorWaiting(0, sysopTerminal);
    double withWait = RunDoorWaiting(waitSeconds, sysopTerminal);
    double waiting = withWait - startAndReport;
    std::printf("%s\n", sysopTerminal ? "with the sysop's terminal and its status bar:"
                                      : "without a sysop's terminal (the floor):");
    std::printf("  start-up and report: %.3f s of processor\n", startAndReport);
    std::printf("  waiting %d s at the closing pause: %.3f s of processor, %.2f%% of one core\n",
                waitSeconds, waiting, 100.0 * waiting / waitSeconds);
  }
  return 0;
}
