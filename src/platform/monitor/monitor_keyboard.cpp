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

void MonitorKeyboard::Gather(Keyboard& source) {
  while (reads_.size() < kMaxGathered && source.KeyWaiting()) {
    const uint8_t read = source.ReadKey();
    reads_.push_back(read);
    if (read == 0) reads_.push_back(source.ReadKey());
  }
}

bool MonitorKeyboard::KeyWaiting() {
  Gather(*own_);
  MonitorKeys keys(monitor_);
  Gather(keys);
  return !reads_.empty();
}

uint8_t MonitorKeyboard::ReadKey() {
  // The door reads after KeyWaiting; a read before it waits on its own keyboard.
  if (!KeyWaiting()) return own_->ReadKey();
  const uint8_t read = reads_.front();
  reads_.pop_front();
  return read;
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
