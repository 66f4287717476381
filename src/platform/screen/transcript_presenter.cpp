#include "platform/screen/transcript_presenter.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/screen/cp437.h"
#include "platform/system/byte_scan.h"

namespace quillbrook {
namespace {

// Held back between waits, but never more than this much before a write.
constexpr size_t kWriteAt = 4096;

// A pipe's room comes in pages. Text goes only into a pipe with a free page,
// at most this much at a time, so that the page it lands in keeps room at
// its end for a marker line: when text has to be given up, the marker that
// says so still fits.
constexpr size_t kMarkerRoom = 64;
constexpr size_t kLargestWrite = 4096 - kMarkerRoom;

// The bytes the transcript does not keep as they came: every control byte
// but the line ends, and everything from 7Fh up. Printable ASCII is its own
// UTF-8.
using Changed = ControlBytesBut<0x7F, '\r', '\n'>;

// A piece of changed bytes converted at once, at most this many of them.
constexpr size_t kConvertPiece = 256;

bool IsUtf8Continuation(char byte) { return (static_cast<uint8_t>(byte) & 0xC0) == 0x80; }

bool HasAFreePage(int fd) {
  pollfd room{fd, POLLOUT, 0};
  return poll(&room, 1, 0) > 0;  // an error shows too: the write finds it
}

}  // namespace

// Printable ASCII and the line ends are held as they came, a run at a time;
// the other characters as UTF-8, a piece at a time.
void TranscriptPresenter::Teletype(std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t run = FindFirstOf<Changed>(bytes);
    if (run > 0) {
      HoldInTurn(bytes.substr(0, run));
      bytes.remove_prefix(run);
      continue;
    }
    char converted[kConvertPiece * 3];
    size_t length = 0;
    size_t taken = 0;
    for (; taken < bytes.size() && taken < kConvertPiece; ++taken) {
      const auto byte = static_cast<uint8_t>(bytes[taken]);
      if (!Changed::Has(byte)) break;
      // A cursor step and a sound have nothing to read in a transcript.
      if (byte == '\b' || byte == '\a') continue;
      const std::string_view glyph = Cp437ToUtf8(byte);
      std::memcpy(converted + length, glyph.data(), glyph.size());
      length += glyph.size();
    }
    HoldInTurn({converted, length});
    bytes.remove_prefix(taken);
  }
}

// The characters are held, and whenever what is held reaches a write's
// worth it goes out (a pipe found full is tried again at the next show, not
// at every character): the same as one character at a time, so that what
// the transcript keeps depends on the characters alone, not on how they
// were written.
void TranscriptPresenter::HoldInTurn(std::string_view text) {
  while (!text.empty()) {
    size_t taken = text.size();
    if (!full_ && pending_.size() < kWriteAt) {
      taken = std::min(taken, kWriteAt - pending_.size());
      while (taken < text.size() && IsUtf8Continuation(text[taken])) ++taken;
    }
    Hold(text.substr(0, taken));
    text.remove_prefix(taken);
    if (pending_.size() >= kWriteAt && !full_) WritePending();
  }
}

// Whole characters are held while they fit; from the first that does not,
// everything is left out until the marker has gone.
void TranscriptPresenter::Hold(std::string_view text) {
  if (broken_) return;
  if (cut_ > 0 || pending_.size() + text.size() > kMaxHeld) {
    size_t fits = cut_ > 0 ? 0 : kMaxHeld - pending_.size();
    while (fits > 0 && IsUtf8Continuation(text[fits])) --fits;
    pending_.append(text.substr(0, fits));
    cut_ += text.size() - fits;
    return;
  }
  pending_.append(text);
}

void TranscriptPresenter::Show(const TextScreen&) {
  full_ = false;
  WritePending();
}

void TranscriptPresenter::Restore(const TextScreen& screen) {
  Show(screen);
  GiveBack();
}

bool TranscriptPresenter::HoldsOutput() const {
  return !broken_ && (!pending_.empty() || !marker_.empty() || cut_ > 0);
}

void TranscriptPresenter::AddToWait(WaitSet& set) { slot_ = HoldsOutput() ? set.Add(fd_, POLLOUT) : -1; }

void TranscriptPresenter::TakeReady(const WaitSet& set) {
  // A pipe whose reader has gone reports an error: the write finds it.
  if (set.Ready(slot_) != 0) {
    full_ = false;
    WritePending();
  }
  slot_ = -1;
}

void TranscriptPresenter::Close(const TextScreen& screen) {
  Show(screen);
  if (HoldsOutput()) {
    // What the pipe has not taken by now is left out: a marker not begun
    // yet counts it too, one begun is finished and a second one follows.
    cut_ += pending_.size();
    pending_.clear();
    if (!markerStarted_ && !marker_.empty()) {
      cut_ += markerCut_;
      marker_.clear();
    }
    WritePending();
  }
  GiveBack();
}

// Out in this order: what was held before a cut, the marker, what was held
// after it.
void TranscriptPresenter::WritePending() {
  if (broken_) return;
  TakeOver();
  while (!broken_) {
    if (marker_.empty() && pending_.empty()) {
      if (cut_ == 0) return;
      marker_ = (atLineStart_ ? "" : "\r\n") + std::string("[transcript cut: ") + std::to_string(cut_) +
                " bytes]\r\n";
      markerCut_ = cut_;
      markerStarted_ = false;
      cut_ = 0;
    }
    bool marking = !marker_.empty();
    if (!marking && !HasAFreePage(fd_)) {
      full_ = true;
      return;
    }
    if (!WriteSome(marking ? marker_ : pending_)) return;
    if (marking) markerStarted_ = true;
  }
}

bool TranscriptPresenter::WriteSome(std::string& text) {
  for (;;) {
    ssize_t written = write(fd_, text.data(), std::min(text.size(), kLargestWrite));
    if (written > 0) {
      atLineStart_ = text[static_cast<size_t>(written) - 1] == '\n';
      text.erase(0, static_cast<size_t>(written));
      return true;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      broken_ = true;  // EPIPE, EIO: nothing more goes there
      pending_.clear();
      marker_.clear();
      cut_ = 0;
    }
    full_ = true;
    return false;
  }
}

void TranscriptPresenter::TakeOver() {
  if (taken_) return;
  foundFlags_ = fcntl(fd_, F_GETFL);
  if (foundFlags_ >= 0 && !(foundFlags_ & O_NONBLOCK)) fcntl(fd_, F_SETFL, foundFlags_ | O_NONBLOCK);
  taken_ = true;
}

void TranscriptPresenter::GiveBack() {
  if (!taken_) return;
  if (foundFlags_ >= 0 && !(foundFlags_ & O_NONBLOCK)) fcntl(fd_, F_SETFL, foundFlags_);
  taken_ = false;
}

}  // namespace quillbrook
