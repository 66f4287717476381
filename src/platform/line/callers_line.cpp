/*
 * Gathers what the caller's line may be as a list of identities plus two flags for what could not
 * be told, then compares descriptors with them. Additions only widen the answer: nothing here
 * removes an identity or clears a flag. So all names and descriptors must be added before Reaches
 * is asked.
 */
#include "platform/line/callers_line.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace quillbrook {

void CallersLine::AddDescriptor(int fd) {
  if (std::optional<LineIdentity> identity = IdentifyDescriptor(fd)) {
    parts_.push_back(*identity);
    return;
  }
  // A descriptor that is not open is no line; one that is open but cannot
  // be told may be anything.
  if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) return;
  // From here on Reaches is true for every descriptor.
  anythingMayBeIt_ = true;
}

void CallersLine::AddName(const LineName& name) {
  switch (name.kind) {
    case LineKind::kStdio:
      AddDescriptor(STDIN_FILENO);
      AddDescriptor(STDOUT_FILENO);
      return;
    case LineKind::kDescriptor:
    case LineKind::kTelnet:
      AddDescriptor(name.fd);
      return;
    case LineKind::kDevice: {
      const PathIdentity path = IdentifyPath(name.path);
      if (path.kind == PathIdentity::Kind::kKnown) parts_.push_back(path.identity);
      // A path that could not be told puts only terminals in doubt; sockets and pipes are still
      // matched by identity.
      if (path.kind == PathIdentity::Kind::kUnknown) terminalsMayBeIt_ = true;
      return;
    }
  }
}

bool CallersLine::Reaches(int fd) const {
  const std::optional<LineIdentity> identity = IdentifyDescriptor(fd);
  // Unlike AddDescriptor, this makes no exception for a closed descriptor.
  if (!identity || anythingMayBeIt_) return true;
  if (identity->terminal && terminalsMayBeIt_) return true;
  return std::find(parts_.begin(), parts_.end(), *identity) != parts_.end();
}

bool CallersLine::ReachesStandardIo() const {
  return Reaches(STDIN_FILENO) || Reaches(STDOUT_FILENO) || Reaches(STDERR_FILENO);
}

CallersLine NamedLines(const Environment& environment) {
  CallersLine lines;
  for (int port = 0; port < 8; ++port) {
    const std::string variable = LineVariable(port);
    const std::string value = environment.IsSet(variable) ? environment.Get(variable) : DefaultUartDevice(port);
    // A set value that does not parse adds nothing; the default device does not stand in for it.
    if (std::optional<LineName> name = ParseLineName(value)) lines.AddName(*name);
  }
  return lines;
}

}  // namespace quillbrook
