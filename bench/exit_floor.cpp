// The floor of a call's end at the closing pause: the least a door can do
// there, as a plain program with none of the door's code. It takes its line
// (a tty by its path, made raw as a door makes it, or an inherited socket),
// tells the ready descriptor that it waits, blocks in read() until a key,
// the end of the line or SIGHUP (which interrupts the read), then writes the
// 1,704 bytes of a drop file in place and exits.
//
//   exit_floor LINE READY-FD DROP-FILE      (LINE: a tty's path, or fd:N)
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kDropFileBytes = 1704;

void OnHangUp(int) {}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: exit_floor LINE READY-FD DROP-FILE\n");
    return 2;
  }
  struct sigaction action {};
  action.sa_handler = OnHangUp;
  sigaction(SIGHUP, &action, nullptr);  // no SA_RESTART: the read ends
  int line;
  if (std::strncmp(argv[1], "fd:", 3) == 0) {
    line = std::atoi(argv[1] + 3);
  } else {
    line = open(argv[1], O_RDWR | O_NOCTTY);
    termios raw{};
    tcgetattr(line, &raw);
    cfmakeraw(&raw);
    tcsetattr(line, TCSANOW, &raw);
  }
  const int ready = std::atoi(argv[2]);
  (void)!write(ready, "r", 1);
  close(ready);
  char key;
  (void)!read(line, &key, 1);
  static char record[kDropFileBytes];
  std::memset(record, 'd', sizeof record);
  const int drop = open(argv[3], O_WRONLY | O_CLOEXEC);
  (void)!pwrite(drop, record, sizeof record, 0);
  close(drop);
  return 0;
}
