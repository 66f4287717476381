// Moving bytes between the descriptors and the line's buffers.
#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/line/serial_line_linux.h"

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
    ssize_t got = read(end_->InFd(), piece, wanted);
    if (got > 0) {
      framing_->Received({piece, static_cast<size_t>(got)}, input_, output_);
      if (static_cast<size_t>(got) < wanted) break;
    } else if (got == 0) {
      broken_ = true;  // end of file: the other end is closed
    } else if (errno != EINTR) {
      if (!WouldBlock(errno)) broken_ = true;  // EIO, ECONNRESET: gone
      break;
    }
  }
  InputChanged();
}

// The ring's one or two pieces go in one system call.
void LinuxSerialLine::WriteOutput() {
  while (Active() && !output_.Empty()) {
    auto first = output_.FrontPiece();
    auto second = output_.SecondPiece();
    iovec pieces[2] = {{const_cast<uint8_t*>(first.data()), first.size()},
                       {const_cast<uint8_t*>(second.data()), second.size()}};
    ssize_t sent = end_->Write(pieces, second.empty() ? 1 : 2);
    if (sent > 0) {
      writtenAtMs_ = clock_.CoarseMilliseconds();
      size_t done = static_cast<size_t>(sent);
      size_t inFirst = std::min(done, first.size());
      framing_->Wrote(first.first(inFirst));
      if (done > inFirst) framing_->Wrote(second.first(done - inFirst));
      output_.Drop(done);
    } else if (sent == 0 || WouldBlock(errno)) {
      return;
    } else if (errno != EINTR) {
      broken_ = true;  // EPIPE, ECONNRESET, EIO: the caller is gone
    }
  }
}

bool LinuxSerialLine::CarrierPresent() {
  if (broken_) return false;
  bool peerSeenOpen = waitSawNoHangUp_ && !suspended_;
  if (peerSeenOpen) waitSawNoHangUp_ = false;
  CarrierAnswer answer = end_->Carrier(peerSeenOpen);
  if (answer == CarrierAnswer::kGone) broken_ = true;
  return answer == CarrierAnswer::kPresent;
}

bool LinuxSerialLine::ByteWaiting() {
  if (input_.Empty() && waitSawNoInput_) {
    waitSawNoInput_ = false;
    return false;
  }
  if (input_.Empty()) ReadInput();
  if (DropKeyEnd() && input_.Empty()) ReadInput();
  return !input_.Empty();
}

uint8_t LinuxSerialLine::ReceiveByte() {
  if (input_.Empty()) ReadInput();
  if (DropKeyEnd() && input_.Empty()) ReadInput();
  if (input_.Empty()) {
    status_ = port_status::kNothingReceived;
    return 0;
  }
  status_ = port_status::kOk;
  uint8_t byte = input_.Pop();
  framing_->TookKey(byte);
  InputChanged();
  return byte;
}

// The NUL or LF after the CR of a telnet client's Enter key: true when the
// oldest byte held was one and is gone.
bool LinuxSerialLine::DropKeyEnd() {
  if (input_.Empty() || !framing_->EndsKeyBefore(input_.FrontPiece().front())) return false;
  framing_->TookKey(input_.Pop());
  InputChanged();
  return true;
}

bool LinuxSerialLine::CanSend() {
  if (output_.Free() >= framing_->MostPerByte()) return true;
  WriteOutput();
  if (output_.Free() >= framing_->MostPerByte()) return true;
  return !CarrierPresent();
}

// The framing (telnet's doubled FFh) happens here, on the way into the
// buffer.
void LinuxSerialLine::SendByte(uint8_t byte) {
  if (broken_ || framing_->Frame({&byte, 1}, output_) == 0) {
    status_ = port_status::kOutputFull;
    return;
  }
  status_ = port_status::kOk;
  if (output_.Free() < framing_->MostPerByte()) WriteOutput();
}

void LinuxSerialLine::SendPending() {
  WriteOutput();
  end_->Push();
}

void LinuxSerialLine::SendPrinted() {
  if (clock_.CoarseMilliseconds() != writtenAtMs_) WriteOutput();
}

// As SendByte for each byte: the buffer goes to the descriptor whenever it
// is full; a line whose caller is gone takes everything and drops it, as
// CanSend promises.
size_t LinuxSerialLine::SendText(std::span<const uint8_t> text) {
  size_t taken = 0;
  while (taken < text.size() && !broken_) {
    taken += framing_->Frame(text.subspan(taken), output_);
    if (taken == text.size()) break;
    size_t before = output_.Size();
    WriteOutput();
    if (output_.Size() == before) break;  // the descriptor takes no more now
  }
  if (broken_) taken = text.size();
  status_ = port_status::kOk;
  return taken;
}

// The same, and then what fits goes to the descriptor at once: a relay's
// bytes are not held for a next print.
size_t LinuxSerialLine::SendBytes(std::span<const uint8_t> bytes) {
  size_t taken = SendText(bytes);
  WriteOutput();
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
    framing_->Relayed();
    InputChanged();
  }
  return got;
}

void LinuxSerialLine::FlushInput() {
  status_ = port_status::kOk;
  input_.Clear();
  if (Active()) end_->FlushInput();
  InputChanged();
}

void LinuxSerialLine::FlushOutput() {
  status_ = port_status::kOk;
  output_.Clear();
  if (Active()) end_->FlushOutput();
  framing_->OutputFlushed(output_);
}

bool LinuxSerialLine::TransmitterEmpty() {
  WriteOutput();
  end_->Push();
  if (!Active()) return true;
  return output_.Empty() && end_->DeviceEmpty();
}

void LinuxSerialLine::DrainOutput(uint32_t maxTicks) {
  status_ = port_status::kOk;
  end_->Push();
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
  end_->Push();  // the caller sees all there is before the door waits
  int inFd = end_->InFd();
  int outFd = end_->OutFd();
  short inEvents = input_.Free() > 0 ? POLLIN | POLLRDHUP : 0;
  short outEvents = output_.Empty() ? 0 : POLLOUT;
  if (outFd == inFd) {
    inSlot_ = outSlot_ = set.Add(inFd, static_cast<short>(inEvents | outEvents));
  } else {
    inSlot_ = set.Add(inFd, inEvents);
    outSlot_ = set.Add(outFd, outEvents);
  }
  end_->JoinWait(set);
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
