#include "platform/line/serial_line_linux.h"

#include <algorithm>
#include <cstring>

#include "platform/system/signals.h"

namespace quillbrook {

namespace {

// The smallest buffer that still holds a doubled FFh.
constexpr size_t kSmallestBuffer = 2;

// A PortState holds the port options, then the end's own part.
constexpr size_t kEndStateAt = sizeof(uint16_t);
static_assert(kEndStateAt + LineEnd::kStateBytes <= sizeof(PortState::bytes));

}  // namespace

LinuxSerialLine::LinuxSerialLine(std::unique_ptr<LineEnd> end,
                                 std::unique_ptr<LineFraming> framing, size_t inputSize,
                                 size_t outputSize, Clock& clock)
    : end_(std::move(end)),
      framing_(std::move(framing)),
      clock_(clock),
      input_(std::max(inputSize, kSmallestBuffer)),
      output_(std::max(outputSize, kSmallestBuffer)) {
  if (end_->DropsLinesOnClose()) options_ |= port_option::kDropLinesOnClose;
  end_->Take();
}

LinuxSerialLine::~LinuxSerialLine() {
  if (Active()) WriteOutput();
  if (options_ & port_option::kDropLinesOnClose) HangUpNow();
  end_->GiveBack();
  end_->Close();
}

void LinuxSerialLine::Negotiate(uint32_t maxMs) {
  framing_->Opened(output_);
  WriteOutput();
  const uint64_t start = clock_.Milliseconds();
  while (Active() && framing_->AwaitsAnswers() && PendingSignalEnd() == SignalEnd::kNone) {
    const uint64_t waited = clock_.Milliseconds() - start;
    if (waited >= maxMs) break;
    WaitOnLine(static_cast<int>(maxMs - waited));
  }
  // The answers to the client's own offers go out now, not at the first print.
  WriteOutput();
  end_->Push();
}

// What the door queued before the hang-up (a closing message) goes out
// first, as far as the line takes it.
void LinuxSerialLine::HangUpNow() {
  if (Active()) WriteOutput();
  if (end_->HangUp()) broken_ = true;
}

// What the door queued (a closing message) goes out before DTR drops.
void LinuxSerialLine::SetDtr(bool on) {
  status_ = port_status::kOk;
  if (!on && Active()) WriteOutput();
  if (!end_->SwitchDtr(on) && !on) HangUpNow();
}

void LinuxSerialLine::SetRts(bool on) {
  status_ = port_status::kOk;
  end_->SetRts(on);
}

void LinuxSerialLine::EnableHardwareFlow(uint16_t stopLevel, uint16_t startLevel,
                                         uint8_t options) {
  status_ = port_status::kOk;
  end_->EnableHardwareFlow(stopLevel, startLevel, options);
  InputChanged();
}

void LinuxSerialLine::SetPortOptions(uint16_t bits) {
  status_ = port_status::kOk;
  options_ |= bits;
  if (bits & port_option::kDropLinesOnClose) end_->SetDropLinesOnClose(true);
}

void LinuxSerialLine::ClearPortOptions(uint16_t bits) {
  status_ = port_status::kOk;
  options_ &= ~bits;
  if (bits & port_option::kDropLinesOnClose) end_->SetDropLinesOnClose(false);
}

void LinuxSerialLine::SavePortState(PortState& state) {
  std::memcpy(state.bytes.data(), &options_, sizeof options_);
  end_->SaveState(std::span(state.bytes).subspan(kEndStateAt, LineEnd::kStateBytes));
  state.saved = true;
  status_ = port_status::kOk;
}

void LinuxSerialLine::RestorePortState(const PortState& state) {
  status_ = port_status::kOk;
  if (!state.saved) return;
  std::memcpy(&options_, state.bytes.data(), sizeof options_);
  end_->RestoreState(std::span(state.bytes).subspan(kEndStateAt, LineEnd::kStateBytes));
}

// What is still queued goes out first, so that the other program's output
// follows the door's.
void LinuxSerialLine::SuspendPort(Suspend how) {
  status_ = port_status::kOk;
  if (suspended_) return;
  DrainOutput(9);
  suspended_ = true;
  if (how == Suspend::kGiveBack) end_->GiveBack();
}

void LinuxSerialLine::ResumePort(Resume how) {
  status_ = port_status::kOk;
  if (how == Resume::kTakeAgain) end_->Take();
  if (!end_->Taken()) return;  // still given back: stays suspended
  suspended_ = false;
  end_->Resumed();
}

}  // namespace quillbrook
