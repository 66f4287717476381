#pragma once
// Whether a descriptor of the door is the caller's line, told by what both
// are (the same terminal, socket or pipe), never by the names they were
// given. What cannot be told counts as the caller's line: the sysop's
// screen, keys, shell and standard error are the door's only where they are
// provably not the line.
#include <vector>

#include "platform/line/line_identity.h"
#include "platform/line/line_name.h"
#include "platform/system/environment.h"

namespace quillbrook {

class CallersLine {
 public:
  // One of the line's open descriptors.
  void AddDescriptor(int fd);
  // The line a name names, as opening it would give it: stdio is standard
  // input and output, fd:N and telnet:N descriptor N, a path what it opens.
  void AddName(const LineName& name);

  // True when the descriptor is, or may be, the caller's line.
  bool Reaches(int fd) const;
  // Standard input, output or error: what a program started on the door's
  // terminal would talk to.
  bool ReachesStandardIo() const;

 private:
  std::vector<LineIdentity> parts_;
  bool anythingMayBeIt_ = false;   // a descriptor of the line that could not be told
  bool terminalsMayBeIt_ = false;  // a terminal that could not be told which
};

// The lines QUILLBROOK_COM1 to QUILLBROOK_COM8 name (an unset one the
// UART's /dev/ttyS<n-1>): before the drop file says which port the call
// uses, any of them may be the caller's.
CallersLine NamedLines(const Environment& environment);

}  // namespace quillbrook
