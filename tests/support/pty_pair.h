#pragma once
// A pty pair for a caller's line: the door opens the slave by its name as a
// serial tty, the test is the caller on the master. The master is not
// inherited by the door, so closing it hangs the line up.
#include <fcntl.h>
#include <stdlib.h>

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

}  // namespace quillbrook::testing
