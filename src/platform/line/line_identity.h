#pragma once
// What an open descriptor or a line's path is, for telling whether two are
// one line: a terminal is the device behind it, the real one also for the
// names that stand for another terminal (/dev/tty the controlling terminal,
// /dev/console and /dev/tty0 the console's); anything else is its file (a
// socket, a pipe, a file). A name's text says nothing here: /dev/pts/3,
// /dev/stdin, /proc/self/fd/0, a symlink to any of them and /dev/tty may all
// be one terminal.
#include <sys/types.h>

#include <optional>
#include <string>

namespace quillbrook {

struct LineIdentity {
  bool terminal = false;  // a tty, known by its device's number
  dev_t device = 0;       // a terminal's device; otherwise the file system's
  ino_t inode = 0;        // not a terminal: the file's
  bool operator==(const LineIdentity&) const = default;
};

// Empty when it cannot be told: the descriptor is not open, or it is a
// terminal whose real device the kernel does not give.
std::optional<LineIdentity> IdentifyDescriptor(int fd);

// What opening a path would give. A device of its own (a serial port, a
// pty) is told by its node alone, never opened, since an open could raise a
// modem's DTR or wait for a carrier; a name that stands for another terminal
// is opened to ask which one it is.
struct PathIdentity {
  enum class Kind {
    kNothing,  // nothing there
    kKnown,
    kUnknown,  // a terminal is there, but not which one (/dev/tty without a
               // controlling terminal, a /dev/console the door may not open)
  };
  Kind kind = Kind::kNothing;
  LineIdentity identity;  // kKnown
};
PathIdentity IdentifyPath(const std::string& path);

}  // namespace quillbrook
