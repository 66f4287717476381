#include "platform/line/serial_line_linux.h"

#include <fcntl.h>
#include <signal.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/line/line_flow.h"
#include "platform/line/serial_tty.h"
#include "platform/line/standard_io.h"

namespace quillbrook {

namespace {

// The smallest buffer that still holds a doubled FFh.
constexpr size_t kSmallestBuffer = 2;

bool IsSocket(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

// A TCP connection that the BBS has not corked itself; other sockets do
// not know the option.
bool Corkable(int fd) {
  int corked = 0;
  socklen_t size = sizeof corked;
  return getsockopt(fd, IPPROTO_TCP, TCP_CORK, &corked, &size) == 0 && corked == 0;
}

bool Readable(int flags) { return (flags & O_ACCMODE) != O_WRONLY; }
bool Writable(int flags) { return (flags & O_ACCMODE) != O_RDONLY; }

// A write to a closed pipe or socket must end in EPIPE, which is a lost
// carrier, not in a signal that kills the door. A handler that someone
// installed on purpose is left in place.
void IgnoreSigpipeUnlessHandled() {
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) != 0) return;
  if (current.sa_handler != SIG_DFL) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

HangUpStyle HangUpStyleFor(const LineDescriptors& fds, bool socket, bool modemLines) {
  if (fds.standardIo) return HangUpStyle::kReleaseStdio;
  if (modemLines) return HangUpStyle::kModemLines;
  if (socket) return HangUpStyle::kShutdownSocket;
  return HangUpStyle::kNone;
}

void SetFlags(int fd, int flags) { fcntl(fd, F_SETFL, flags); }

// The layout SavePortState writes into a PortState.
struct SavedLine {
  uint16_t options;
  bool rtsOn;
  uint16_t stopLevel;
  uint16_t startLevel;
  uint8_t flowOptions;
  termios door;
};
static_assert(sizeof(SavedLine) <= sizeof(PortState::bytes));

}  // namespace

std::unique_ptr<LinuxSerialLine> LinuxSerialLine::Open(const LineDescriptors& fds,
                                                       size_t inputSize, size_t outputSize,
                                                       bool fossil, Clock& clock) {
  int inFlags = fcntl(fds.inFd, F_GETFL);
  int outFlags = fcntl(fds.outFd, F_GETFL);
  if (inFlags < 0 || outFlags < 0 || !Readable(inFlags) || !Writable(outFlags)) {
    if (fds.opened) close(fds.inFd);
    return nullptr;
  }
  IgnoreSigpipeUnlessHandled();
  std::unique_ptr<LinuxSerialLine> line(
      new LinuxSerialLine(fds, inputSize, outputSize, fossil, clock));
  line->foundInFlags_ = inFlags;
  line->foundOutFlags_ = outFlags;
  line->TakeLine();
  return line;
}

LinuxSerialLine::LinuxSerialLine(const LineDescriptors& fds, size_t inputSize,
                                 size_t outputSize, bool fossil, Clock& clock)
    : fds_(fds),
      clock_(clock),
      fossil_(fossil),
      input_(std::max(inputSize, kSmallestBuffer)),
      output_(std::max(outputSize, kSmallestBuffer)),
      telnet_(fds.telnet) {
  socket_ = IsSocket(fds_.outFd);
  corkable_ = socket_ && Corkable(fds_.outFd);
  tty_ = ReadTtySettings(fds_.inFd, found_);
  if (tty_) {
    door_ = DoorTtySettings(found_);
    modemLines_ = HasModemLines(fds_.inFd);
    if (found_.c_cflag & HUPCL) options_ |= port_option::kDropLinesOnClose;
  }
  hangUp_ = HangUpStyleFor(fds_, socket_, modemLines_);
  // Asked now: a hang-up of a stdio line closes standard I/O.
  sharesStandardIo_ = fds_.standardIo || ReachesStandardIo(fds_.inFd) || ReachesStandardIo(fds_.outFd);
}

LinuxSerialLine::~LinuxSerialLine() {
  if (Active()) WriteOutput();
  if (options_ & port_option::kDropLinesOnClose) HangUpNow();
  GiveLineBack();
  if (!fds_.standardIo) close(fds_.inFd);
  if (!fds_.standardIo && fds_.outFd != fds_.inFd) close(fds_.outFd);
}

// Inherited descriptors share their open file description with the BBS,
// so the non-blocking flag is the door's only while it holds the line.
void LinuxSerialLine::TakeLine() {
  if (taken_) return;
  SetFlags(fds_.inFd, foundInFlags_ | O_NONBLOCK);
  if (fds_.outFd != fds_.inFd) SetFlags(fds_.outFd, foundOutFlags_ | O_NONBLOCK);
  taken_ = true;
  SetNoDelay(true);
  SetCork(true);
  ApplyDoorSettings();
}

void LinuxSerialLine::GiveLineBack() {
  if (!taken_) return;
  taken_ = false;
  SetCork(false);
  SetNoDelay(false);
  if (tty_) {
    // The line goes back as found, except that a cleared HUPCL stays
    // cleared: that is what keeps DTR up for the BBS.
    termios back = found_;
    back.c_cflag = (back.c_cflag & ~HUPCL) | (door_.c_cflag & HUPCL);
    ApplyTtySettings(fds_.inFd, back);
  }
  if (fds_.outFd != fds_.inFd) SetFlags(fds_.outFd, foundOutFlags_);
  SetFlags(fds_.inFd, foundInFlags_);
}

// Taking the cork off sends what it held at once.
void LinuxSerialLine::SetCork(bool on) {
  if (!corkable_) return;
  int value = on ? 1 : 0;
  setsockopt(fds_.outFd, IPPROTO_TCP, TCP_CORK, &value, sizeof value);
  if (!on) corkedBytes_ = false;
}

// Under Nagle's rule a push would still hold the last partial segment until
// the caller acknowledged the ones before it, which a caller may delay by
// up to 200 ms; so the door holds TCP_NODELAY with the cork (the cork alone
// keeps prints together) and gives the BBS its own setting back.
void LinuxSerialLine::SetNoDelay(bool taking) {
  if (!corkable_) return;
  if (taking) {
    socklen_t size = sizeof foundNoDelay_;
    if (getsockopt(fds_.outFd, IPPROTO_TCP, TCP_NODELAY, &foundNoDelay_, &size) != 0) return;
  }
  int value = taking ? 1 : foundNoDelay_;
  setsockopt(fds_.outFd, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value);
}

void LinuxSerialLine::PushCorked() {
  if (!corkedBytes_ || !taken_) return;
  SetCork(false);
  SetCork(true);
}

void LinuxSerialLine::ApplyDoorSettings() {
  if (tty_ && taken_) ApplyTtySettings(fds_.inFd, door_);
}

// What the door queued before the hang-up (a closing message) goes out
// first, as far as the line takes it.
void LinuxSerialLine::HangUpNow() {
  if (Active()) WriteOutput();
  switch (hangUp_) {
    case HangUpStyle::kModemLines:
      SetModemLine(fds_.inFd, TIOCM_DTR, false);
      SetModemLine(fds_.inFd, TIOCM_RTS, false);
      return;
    case HangUpStyle::kShutdownSocket:
      shutdown(fds_.outFd, SHUT_RDWR);
      broken_ = true;
      return;
    case HangUpStyle::kReleaseStdio: {
      GiveLineBack();
      // Closing 0 and 1 outright would let the next file the door opens
      // take their numbers; /dev/null holds them instead.
      int nowhere = open("/dev/null", O_RDWR | O_CLOEXEC);
      if (nowhere >= 0) {
        dup2(nowhere, fds_.inFd);
        dup2(nowhere, fds_.outFd);
        close(nowhere);
      }
      broken_ = true;
      return;
    }
    case HangUpStyle::kNone:
      return;
  }
}

void LinuxSerialLine::SetDtr(bool on) {
  status_ = port_status::kOk;
  if (hangUp_ == HangUpStyle::kModemLines) {
    SetModemLine(fds_.inFd, TIOCM_DTR, on);
  } else if (!on) {
    HangUpNow();
  }
}

// Under a FOSSIL driver RTS is the driver's.
void LinuxSerialLine::SetRts(bool on) {
  status_ = port_status::kOk;
  if (fossil_) return;
  rtsOn_ = on;
  if (modemLines_ && !receiveStopped_) SetModemLine(fds_.inFd, TIOCM_RTS, on);
}

void LinuxSerialLine::EnableHardwareFlow(uint16_t stopLevel, uint16_t startLevel,
                                         uint8_t options) {
  status_ = port_status::kOk;
  flowOptions_ = options;
  if (!fossil_) {
    stopLevel_ = stopLevel;
    startLevel_ = startLevel;
  }
  bool kernelFlow = fossil_ ? options != 0 : (options & flow_option::kCtsHoldsSending) != 0;
  if (tty_ && kernelFlow) {
    door_.c_cflag |= CRTSCTS;
    ApplyDoorSettings();
  }
  UpdateReceiveFlow();
}

// RTS follows the input buffer between the two levels, on a tty that has
// an RTS line and only while the door itself wants RTS up.
void LinuxSerialLine::UpdateReceiveFlow() {
  if (fossil_ || !modemLines_ || !(flowOptions_ & flow_option::kRtsReceiveFlow)) return;
  bool stopped = ReceiveFlowStopped(input_.Size(), stopLevel_, startLevel_, receiveStopped_);
  if (stopped == receiveStopped_) return;
  receiveStopped_ = stopped;
  if (rtsOn_) SetModemLine(fds_.inFd, TIOCM_RTS, !stopped);
}

void LinuxSerialLine::SetPortOptions(uint16_t bits) {
  status_ = port_status::kOk;
  options_ |= bits;
  if ((bits & port_option::kDropLinesOnClose) && tty_) {
    door_.c_cflag |= HUPCL;
    ApplyDoorSettings();
  }
}

void LinuxSerialLine::ClearPortOptions(uint16_t bits) {
  status_ = port_status::kOk;
  options_ &= ~bits;
  if ((bits & port_option::kDropLinesOnClose) && tty_) {
    door_.c_cflag &= ~HUPCL;
    ApplyDoorSettings();
  }
}

void LinuxSerialLine::SavePortState(PortState& state) {
  SavedLine saved{options_, rtsOn_, stopLevel_, startLevel_, flowOptions_, door_};
  std::memcpy(state.bytes.data(), &saved, sizeof saved);
  state.saved = true;
  status_ = port_status::kOk;
}

void LinuxSerialLine::RestorePortState(const PortState& state) {
  status_ = port_status::kOk;
  if (!state.saved) return;
  SavedLine saved{};
  std::memcpy(&saved, state.bytes.data(), sizeof saved);
  options_ = saved.options;
  rtsOn_ = saved.rtsOn;
  stopLevel_ = saved.stopLevel;
  startLevel_ = saved.startLevel;
  flowOptions_ = saved.flowOptions;
  door_ = saved.door;
  ApplyDoorSettings();
}

// What is still queued goes out first, so that the other program's output
// follows the door's.
void LinuxSerialLine::SuspendPort(bool giveBack) {
  status_ = port_status::kOk;
  if (suspended_) return;
  DrainOutput(9);
  suspended_ = true;
  if (giveBack) GiveLineBack();
}

void LinuxSerialLine::ResumePort(bool takeAgain) {
  status_ = port_status::kOk;
  if (takeAgain) TakeLine();
  if (!taken_) return;  // still given back: stays suspended
  suspended_ = false;
  if (modemLines_ && !fossil_) SetModemLine(fds_.inFd, TIOCM_RTS, rtsOn_ && !receiveStopped_);
}

}  // namespace quillbrook
