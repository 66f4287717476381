#pragma once
// A pty pair for a caller's line: the door opens the slave by its name as a
// serial tty, the test is the caller on the master. The master is not
// inherited by the door, so closing it hangs the line up.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <termios.h>

#include <string>

namespace quillbrook::testing {

struct PtyPair {
  int master = -1;
  std::string slaveName;
};

inline PtyPair OpenPtyPair() {
  PtyPair pair;
  pair.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  grantpt(pair.master);
  unlockpt(pair.master);
  pair.slaveName = ptsname(pair.master);
  return pair;
}

// A pty pair held for the length of a test and closed with it. observer is
// a second descriptor on the slave through which the test reads and sets
// the tty's settings while the door has the slave open as its line.
class ObservedPty {
 public:
  ObservedPty() : pair_(OpenPtyPair()) {
    observer = open(pair_.slaveName.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    master = pair_.master;
    slaveName = pair_.slaveName;
  }
  ~ObservedPty() {
    CloseMaster();
    if (observer >= 0) close(observer);
  }
  ObservedPty(const ObservedPty&) = delete;
  ObservedPty& operator=(const ObservedPty&) = delete;

  // Hangs the line up.
  void CloseMaster() {
    if (master >= 0) close(master);
    master = -1;
  }
  termios Settings() const {
    termios settings{};
    tcgetattr(observer, &settings);
    return settings;
  }
  void Apply(const termios& settings) const { tcsetattr(observer, TCSANOW, &settings); }

  int master = -1;
  int observer = -1;
  std::string slaveName;

 private:
  PtyPair pair_;
};

// A pty pair whose slave is a terminal of 80 by 25, as a sysop's would be.
inline PtyPair OpenTerminal() {
  PtyPair pty = OpenPtyPair();
  winsize size{25, 80, 0, 0};
  ioctl(pty.master, TIOCSWINSZ, &size);
  return pty;
}

// In a child: the pty's slave becomes its controlling terminal and its
// standard input and output.
inline void TakeTerminal(const PtyPair& pty) {
  setsid();
  const int slave = open(pty.slaveName.c_str(), O_RDWR);
  ioctl(slave, TIOCSCTTY, 0);
  dup2(slave, 0);
  dup2(slave, 1);
  close(pty.master);
}

}  // namespace quillbrook::testing
