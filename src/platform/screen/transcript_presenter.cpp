#include "platform/screen/transcript_presenter.h"

#include "platform/screen/cp437.h"
#include "platform/screen/terminal_presenter.h"

namespace quillbrook {
namespace {

// Held back between waits, but never more than this much.
constexpr size_t kMaxPending = 4096;

}  // namespace

void TranscriptPresenter::Teletype(uint8_t byte) {
  switch (byte) {
    case '\r':
    case '\n': pending_.push_back(static_cast<char>(byte)); break;
    case '\b':
    case '\a': break;  // a cursor step and a sound: nothing to read in a transcript
    default: pending_.append(Cp437ToUtf8(byte)); break;
  }
  if (pending_.size() >= kMaxPending) WritePending();
}

void TranscriptPresenter::Show(const TextScreen&) { WritePending(); }

void TranscriptPresenter::WritePending() {
  if (pending_.empty()) return;
  WriteAllToFd(fd_, pending_);
  pending_.clear();
}

}  // namespace quillbrook
