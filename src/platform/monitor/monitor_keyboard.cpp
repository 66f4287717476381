/*
 * Merges the door's own keyboard and the monitors' keys into one queue of bytes, each tagged with
 * its source. KeyWaiting fills the queue, own keyboard first, and ReadKey goes through it before
 * taking the front byte and noting where it came from.
 */
#include "platform/monitor/monitor_keyboard.h"

namespace quillbrook {

namespace {

// The monitor's keys seen through the keyboard interface.
class MonitorKeys : public Keyboard {
 public:
  explicit MonitorKeys(NodeMonitor& monitor) : monitor_(monitor) {}
  bool KeyWaiting() override { return monitor_.KeyWaiting(); }
  uint8_t ReadKey() override { return monitor_.ReadKey(); }
  void Flush() override { monitor_.FlushKeys(); }

 private:
  NodeMonitor& monitor_;
};

constexpr size_t kMaxGathered = 512;

}  // namespace

MonitorKeyboard::MonitorKeyboard(std::unique_ptr<Keyboard> own, NodeMonitor& monitor)
    : own_(std::move(own)), monitor_(monitor) {}

void MonitorKeyboard::Gather(Keyboard& keys, KeySource source) {
  // The limit is tested before each key, so an extended key begun at 511 entries ends at 513.
  while (reads_.size() < kMaxGathered && keys.KeyWaiting()) {
    const uint8_t read = keys.ReadKey();
    reads_.push_back({read, source});
    // A 0 announces an extended key; its second byte is queued at once, so no other source's key
    // can come between.
    if (read == 0) reads_.push_back({keys.ReadKey(), source});
  }
}

bool MonitorKeyboard::KeyWaiting() {
  Gather(*own_, KeySource::kTerminal);
  MonitorKeys keys(monitor_);
  Gather(keys, KeySource::kMonitor);
  return !reads_.empty();
}

uint8_t MonitorKeyboard::ReadKey() {
  // The door reads after KeyWaiting; a read before it waits on its own keyboard.
  if (!KeyWaiting()) {
    lastSource_ = KeySource::kTerminal;
    return own_->ReadKey();
  }
  const Read read = reads_.front();
  reads_.pop_front();
  lastSource_ = read.source;
  return read.byte;
}

void MonitorKeyboard::Flush() {
  reads_.clear();
  own_->Flush();
  monitor_.FlushKeys();
}

void MonitorKeyboard::AddToWait(WaitSet& set) {
  own_->AddToWait(set);
  set.Add(monitor_.PollDescriptor(), POLLIN);
}

}  // namespace quillbrook
