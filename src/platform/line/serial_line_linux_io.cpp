// Moving bytes between the descriptors and the line's buffers.
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/line/serial_line_linux.h"
#include "platform/line/serial_tty.h"

namespace quillbrook {

namespace {

constexpr size_t kReadPiece = 4096;
constexpr int kDrainSliceMs = 10;

bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

constexpr short kHungUp = POLLHUP | POLLERR | POLLNVAL;

}  // namespace

// Reads no more than the input buffer has room for: one byte of the line
// never makes more than one byte of input, telnet framing included.
void LinuxSerialLine::ReadInput() {
  uint8_t piece[kReadPiece];
  while (Active() && input_.Free() > 0) {
    size_t wanted = std::min(sizeof piece, input_.Free());
    ssize_t got = read(fds_.inFd, piece, wanted);
    if (got > 0) {
      StoreInput(piece, static_cast<size_t>(got));
      if (static_cast<size_t>(got) < wanted) break;
    } else if (got == 0) {
      broken_ = true;  // end of file: the other end is closed
    } else if (errno != EINTR) {
      if (!WouldBlock(errno)) broken_ = true;  // EIO, ECONNRESET: gone
      break;
    }
  }
  UpdateReceiveFlow();
}

void LinuxSerialLine::StoreInput(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (!telnet_) {
      input_.Push(bytes[i]);
      continue;
    }
    TelnetStep step = telnetInput_.Feed(bytes[i]);
    // An answer that finds no room is dropped rather than let grow the
    // output; the caller's client asks again or does without.
    if (step.hasReply && output_.Free() >= step.reply.size()) {
      for (uint8_t byte : step.reply) output_.Push(byte);
    }
    if (step.hasData) input_.Push(step.data);
  }
}

// The ring's one or two pieces go in one system call.
void LinuxSerialLine::WriteOutput() {
  while (Active() && !output_.Empty()) {
    auto first = output_.FrontPiece();
    auto second = output_.SecondPiece();
    iovec pieces[2] = {{const_cast<uint8_t*>(first.data()), first.size()},
                       {const_cast<uint8_t*>(second.data()), second.size()}};
    int count = second.empty() ? 1 : 2;
    ssize_t sent;
    if (socket_) {
      msghdr message{};
      message.msg_iov = pieces;
      message.msg_iovlen = static_cast<size_t>(count);
      sent = sendmsg(fds_.outFd, &message, MSG_NOSIGNAL);
    } else {
      sent = writev(fds_.outFd, pieces, count);
    }
    if (sent > 0) {
      size_t done = static_cast<size_t>(sent);
      size_t inFirst = std::min(done, first.size());
      NoteWritten(first.data(), inFirst);
      if (done > inFirst) NoteWritten(second.data(), done - inFirst);
      output_.Drop(done);
      corkedBytes_ = corkable_;
    } else if (sent == 0 || WouldBlock(errno)) {
      return;
    } else if (errno != EINTR) {
      broken_ = true;  // EPIPE, ECONNRESET, EIO: the caller is gone
    }
  }
}

// Tracks whether the wire stands after a lone IAC, so that a flush of the
// output never leaves the caller's client waiting for a command byte.
void LinuxSerialLine::NoteWritten(const uint8_t* bytes, size_t count) {
  if (!telnet_) return;
  for (size_t i = 0; i < count; ++i) {
    wireAfterIac_ = bytes[i] == telnet::kIac && !wireAfterIac_;
  }
}

// Without modem lines the carrier is the other end being open: no hang-up
// on either descriptor, no end of file.
bool LinuxSerialLine::PeerGone() {
  pollfd fds[2] = {{fds_.inFd, POLLIN | POLLRDHUP, 0}, {fds_.outFd, 0, 0}};
  nfds_t count = fds_.outFd == fds_.inFd ? 1 : 2;
  if (poll(fds, count, 0) <= 0) return false;
  bool gone = (fds[0].revents & (kHungUp | POLLRDHUP)) != 0;
  if (count == 2 && (fds[1].revents & kHungUp)) gone = true;
  if (gone) broken_ = true;
  return gone;
}

bool LinuxSerialLine::AskCarrierDetect() {
  return carrierDetect_.Present(clock_.Ticks(), [this] { return CarrierDetect(fds_.inFd); });
}

bool LinuxSerialLine::CarrierPresent() {
  if (broken_) return false;
  if (modemLines_) return AskCarrierDetect();
  if (waitSawNoHangUp_ && !suspended_) {
    waitSawNoHangUp_ = false;
    return true;
  }
  return !PeerGone();
}

bool LinuxSerialLine::ByteWaiting() {
  if (input_.Empty() && waitSawNoInput_) {
    waitSawNoInput_ = false;
    return false;
  }
  if (input_.Empty()) ReadInput();
  if (DropEnterTail() && input_.Empty()) ReadInput();
  return !input_.Empty();
}

uint8_t LinuxSerialLine::ReceiveByte() {
  if (input_.Empty()) ReadInput();
  if (DropEnterTail() && input_.Empty()) ReadInput();
  if (input_.Empty()) {
    status_ = port_status::kNothingReceived;
    return 0;
  }
  status_ = port_status::kOk;
  uint8_t byte = input_.Pop();
  if (telnet_) enterKey_.Took(byte);
  UpdateReceiveFlow();
  return byte;
}

// The NUL or LF after the CR of a telnet client's Enter key: true when the
// oldest byte held was one and is gone.
bool LinuxSerialLine::DropEnterTail() {
  if (!telnet_ || input_.Empty()) return false;
  uint8_t next = input_.FrontPiece().front();
  if (!enterKey_.IsEnterTail(next)) return false;
  enterKey_.Took(input_.Pop());
  UpdateReceiveFlow();
  return true;
}

bool LinuxSerialLine::CanSend() {
  if (output_.Free() >= SendRoom()) return true;
  WriteOutput();
  if (output_.Free() >= SendRoom()) return true;
  return !CarrierPresent();
}

// Telnet doubling happens here, on the way into the buffer.
void LinuxSerialLine::SendByte(uint8_t byte) {
  std::array<uint8_t, 2> bytes{byte, 0};
  int count = telnet_ ? TelnetEncode(byte, bytes) : 1;
  if (broken_ || output_.Free() < static_cast<size_t>(count)) {
    status_ = port_status::kOutputFull;
    return;
  }
  for (int i = 0; i < count; ++i) output_.Push(bytes[i]);
  status_ = port_status::kOk;
  if (output_.Free() < SendRoom()) WriteOutput();
}

void LinuxSerialLine::SendPending() {
  WriteOutput();
  PushCorked();
}

void LinuxSerialLine::SendPrinted() { WriteOutput(); }

// As SendByte for each byte, with one write for all that fit; a line whose
// caller is gone takes everything and drops it, as CanSend promises.
size_t LinuxSerialLine::SendBytes(std::span<const uint8_t> bytes) {
  size_t taken = 0;
  while (taken < bytes.size() && !broken_) {
    std::array<uint8_t, 2> encoded{bytes[taken], 0};
    int count = telnet_ ? TelnetEncode(bytes[taken], encoded) : 1;
    if (output_.Free() < static_cast<size_t>(count)) {
      size_t before = output_.Size();
      WriteOutput();
      if (output_.Size() == before) break;  // the descriptor takes no more now
      continue;
    }
    for (int i = 0; i < count; ++i) output_.Push(encoded[i]);
    ++taken;
  }
  if (broken_) taken = bytes.size();
  WriteOutput();
  status_ = port_status::kOk;
  return taken;
}

// A relay's bytes pass as the caller sent them: telnet's commands are out,
// but a CR's NUL or LF is the transfer's own.
size_t LinuxSerialLine::ReceiveBytes(std::span<uint8_t> into) {
  WriteOutput();
  if (input_.Empty()) ReadInput();
  size_t got = 0;
  while (got < into.size() && !input_.Empty()) into[got++] = input_.Pop();
  if (got > 0) {
    enterKey_.Forget();
    UpdateReceiveFlow();
  }
  return got;
}

void LinuxSerialLine::FlushInput() {
  status_ = port_status::kOk;
  input_.Clear();
  if (tty_ && Active()) tcflush(fds_.inFd, TCIFLUSH);
  UpdateReceiveFlow();
}

void LinuxSerialLine::FlushOutput() {
  status_ = port_status::kOk;
  output_.Clear();
  if (tty_ && Active()) tcflush(fds_.outFd, TCOFLUSH);
  // The IAC on the wire gets its partner: the caller sees one FFh, and the
  // next command is read as a command.
  if (wireAfterIac_) output_.Push(telnet::kIac);
}

bool LinuxSerialLine::TransmitterEmpty() {
  WriteOutput();
  PushCorked();
  if (!Active()) return true;
  return output_.Empty() && (!tty_ || KernelOutputQueue(fds_.outFd) == 0);
}

void LinuxSerialLine::DrainOutput(uint32_t maxTicks) {
  status_ = port_status::kOk;
  PushCorked();
  uint32_t start = clock_.Ticks();
  while (!TransmitterEmpty() && clock_.Ticks() - start < maxTicks) {
    if (output_.Empty()) {
      // Only the tty's own queue is left; it empties without telling.
      clock_.SleepMs(kDrainSliceMs);
    } else {
      WaitOnLine(kDrainSliceMs);
    }
  }
}

void LinuxSerialLine::AddToWait(WaitSet& set) {
  inSlot_ = outSlot_ = -1;
  // A hang-up is seen once; after it the line is not polled again, so a
  // wait on a dead line still blocks instead of spinning. One found by a
  // read or a write rather than by a wait ends the next wait at once, so
  // that the door's carrier watch sees it now, not at the wait's deadline.
  if (!Active()) {
    if (broken_ && !hangUpWoken_) set.WakeWithin(0);
    hangUpWoken_ = broken_;
    return;
  }
  PushCorked();  // the caller sees all there is before the door waits
  short inEvents = input_.Free() > 0 ? POLLIN | POLLRDHUP : 0;
  short outEvents = output_.Empty() ? 0 : POLLOUT;
  if (fds_.outFd == fds_.inFd) {
    inSlot_ = outSlot_ = set.Add(fds_.inFd, static_cast<short>(inEvents | outEvents));
  } else {
    inSlot_ = set.Add(fds_.inFd, inEvents);
    outSlot_ = set.Add(fds_.outFd, outEvents);
  }
  // DCD that only answers when asked is asked again within a second.
  if (modemLines_) set.WakeWithin(1000);
}

void LinuxSerialLine::TakeReady(const WaitSet& set) {
  if (!Active() || inSlot_ < 0) return;
  short in = set.Ready(inSlot_);
  short out = set.Ready(outSlot_);
  inSlot_ = outSlot_ = -1;
  if (out & POLLOUT) WriteOutput();
  if (in & (POLLIN | kHungUp | POLLRDHUP)) ReadInput();
  bool hungUp = (in & (kHungUp | POLLRDHUP)) || (out & kHungUp);
  if (hungUp) broken_ = hangUpWoken_ = true;
  waitSawNoInput_ = !(in & POLLIN) && input_.Empty();
  waitSawNoHangUp_ = !hungUp;
}

void LinuxSerialLine::WaitOnLine(int timeoutMs) {
  WaitSet set;
  set.WakeWithin(timeoutMs);
  AddToWait(set);
  clock_.Wait(set);
  TakeReady(set);
}

}  // namespace quillbrook
