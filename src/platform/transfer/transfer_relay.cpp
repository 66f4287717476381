#include "platform/transfer/transfer_relay.h"

#include <poll.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>

namespace quillbrook {

namespace {

constexpr size_t kToLineBuffer = 16384;
constexpr size_t kToSenderBuffer = 4096;
constexpr size_t kReportPiece = 4096;
// The watch runs at least this often even when nothing moves.
constexpr int kWaitMs = 100;
// A sender that says more than a piece between two passes waits this long
// for the next one, unless the line or its data wake the relay sooner.
constexpr int kReportPaceMs = 10;

bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

}  // namespace

TransferRelay::TransferRelay(SerialLine& line, SenderProcess& sender, TransferWatch& watch,
                             Clock& clock, const std::vector<SendFile>& files)
    : line_(line),
      sender_(sender),
      watch_(watch),
      clock_(clock),
      files_(files),
      toLine_(kToLineBuffer),
      toSender_(kToSenderBuffer) {
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
}

TransferRelay::~TransferRelay() {
  if (epoll_ >= 0) close(epoll_);
}

TransferStop TransferRelay::Run() {
  uint32_t lastCheck = clock_.Ticks() - 1;
  for (;;) {
    bool moved = ToLine();
    moved = ToSender() || moved;
    moved = ReadReport() || moved;
    if (outputEnded_ && errorEnded_ && lineAt_ == lineEnd_) return TransferStop::kNone;
    // While bytes flow the watch is asked once a tick, not on every piece.
    uint32_t now = clock_.Ticks();
    if (!moved || now != lastCheck) {
      lastCheck = now;
      TransferStop stop = watch_.Check(Progress());
      if (stop != TransferStop::kNone) return stop;
    }
    if (!moved) Wait();
  }
}

TransferProgress TransferRelay::Progress() const {
  const SenderReport& report = report_.Report();
  TransferProgress progress;
  int number = report.filesStarted;
  if (number > static_cast<int>(files_.size())) number = static_cast<int>(files_.size());
  progress.fileNumber = number;
  if (number == 0) return progress;
  const SendFile& file = files_[static_cast<size_t>(number - 1)];
  progress.file = file.path;
  progress.bytesSent = report.bytesSent;
  progress.fileSize = report.fileSize != 0 ? report.fileSize : file.size;
  return progress;
}

bool TransferRelay::ToLine() {
  bool moved = false;
  if (lineAt_ == lineEnd_ && !outputEnded_) {
    ssize_t got = read(sender_.OutputFd(), toLine_.data(), toLine_.size());
    if (got > 0) {
      lineAt_ = 0;
      lineEnd_ = static_cast<size_t>(got);
      moved = true;
    } else if (got == 0 || !WouldBlock(errno)) {
      outputEnded_ = true;
      moved = true;
    }
  }
  if (lineAt_ < lineEnd_) {
    size_t sent = line_.SendBytes({toLine_.data() + lineAt_, lineEnd_ - lineAt_});
    lineAt_ += sent;
    moved = moved || sent > 0;
  }
  return moved;
}

// What the caller sends after the program has closed its input is dropped:
// there is no one left to read it.
bool TransferRelay::ToSender() {
  bool moved = false;
  if (senderAt_ == senderEnd_) senderAt_ = senderEnd_ = 0;
  if (senderEnd_ < toSender_.size()) {
    size_t got = line_.ReceiveBytes({toSender_.data() + senderEnd_, toSender_.size() - senderEnd_});
    senderEnd_ += got;
    moved = got > 0;
  }
  if (senderAt_ == senderEnd_) return moved;
  if (sender_.InputFd() < 0) {
    senderAt_ = senderEnd_;
    return moved;
  }
  ssize_t written = write(sender_.InputFd(), toSender_.data() + senderAt_, senderEnd_ - senderAt_);
  if (written > 0) {
    senderAt_ += static_cast<size_t>(written);
    moved = true;
  } else if (written < 0 && !WouldBlock(errno)) {
    sender_.CloseInput();  // EPIPE: the program has gone
    inputWatched_ = false;  // closing took it out of the set
    senderAt_ = senderEnd_;
    moved = true;
  }
  return moved;
}

// One piece a pass, as the key wait takes the caller's bytes: sz says a line
// for each block it sends, so a full piece means a sender that floods its
// standard error. That pass does not count as work, and its wait leaves the
// pipe out: the flood is read at the pace of the transfer, not of a core.
bool TransferRelay::ReadReport() {
  reportFull_ = false;
  if (errorEnded_) return false;
  uint8_t piece[kReportPiece];
  ssize_t got = read(sender_.ErrorFd(), piece, sizeof piece);
  if (got > 0) {
    for (ssize_t i = 0; i < got; ++i) report_.Feed(piece[i]);
    reportFull_ = static_cast<size_t>(got) == sizeof piece;
    return !reportFull_;
  }
  if (got == 0 || !WouldBlock(errno)) {
    errorEnded_ = true;
    return true;
  }
  return false;
}

// A pipe is in the set only while its readiness means work: a closed pipe
// would report its hang-up for ever and turn the wait into a spin.
void TransferRelay::Watch(int fd, bool wanted, uint32_t events, bool& watched) {
  if (epoll_ < 0 || fd < 0 || wanted == watched) return;
  epoll_event event{};
  event.events = events;
  event.data.fd = fd;
  epoll_ctl(epoll_, wanted ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, fd, &event);
  watched = wanted;
}

void TransferRelay::Wait() {
  Watch(sender_.OutputFd(), !outputEnded_ && lineAt_ == lineEnd_, EPOLLIN, outputWatched_);
  Watch(sender_.InputFd(), senderAt_ < senderEnd_, EPOLLOUT, inputWatched_);
  Watch(sender_.ErrorFd(), !errorEnded_ && !reportFull_, EPOLLIN, errorWatched_);
  // One wait on the line, the sender's pipes (their epoll set), the
  // watch's descriptors and the ending signals.
  WaitSet set;
  set.WakeWithin(reportFull_ ? kReportPaceMs : kWaitMs);
  line_.AddToWait(set);
  set.Add(epoll_, POLLIN);
  watch_.AddToWait(set);
  clock_.Wait(set);
  line_.TakeReady(set);
  watch_.TakeReady(set);
}

}  // namespace quillbrook
