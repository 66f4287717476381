#include "platform/screen/transcript_presenter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/screen/cp437.h"

namespace quillbrook {
namespace {

// Held back between waits, but never more than this much before a write.
constexpr size_t kWriteAt = 4096;

}  // namespace

void TranscriptPresenter::Teletype(uint8_t byte) {
  switch (byte) {
    case '\r':
    case '\n': Hold(std::string_view(reinterpret_cast<const char*>(&byte), 1)); break;
    case '\b':
    case '\a': break;  // a cursor step and a sound: nothing to read in a transcript
    default: Hold(Cp437ToUtf8(byte)); break;
  }
  // A pipe found full is tried again at the next show, not at every byte.
  if (pending_.size() >= kWriteAt && !full_) WritePending();
}

void TranscriptPresenter::Hold(std::string_view text) {
  if (broken_) return;
  if (cut_ > 0 || pending_.size() + text.size() > kMaxHeld) {
    cut_ += text.size();
    return;
  }
  pending_.append(text);
  atLineStart_ = text.back() == '\n';
}

void TranscriptPresenter::Show(const TextScreen&) {
  full_ = false;
  WritePending();
}

void TranscriptPresenter::Restore(const TextScreen& screen) {
  Show(screen);
  GiveBack();
}

void TranscriptPresenter::WritePending() {
  if (broken_ || pending_.empty()) return;
  TakeOver();
  for (int round = 0; round < 2 && !pending_.empty(); ++round) {
    while (!pending_.empty()) {
      ssize_t written = write(fd_, pending_.data(), pending_.size());
      if (written > 0) {
        pending_.erase(0, static_cast<size_t>(written));
      } else if (written < 0 && errno == EINTR) {
        continue;
      } else {
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
          broken_ = true;  // EPIPE, EIO: nothing more goes there
          pending_.clear();
        }
        full_ = true;
        return;
      }
    }
    // Drained: the marker says what was left out, then the text goes on.
    if (cut_ > 0) {
      pending_ = (atLineStart_ ? "" : "\r\n") + std::string("[transcript cut: ") + std::to_string(cut_) +
                 " bytes]\r\n";
      cut_ = 0;
      atLineStart_ = true;
    }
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
