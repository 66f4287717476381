#pragma once
// The local keyboard as one stream: the door's own keyboard and the keys of
// every attached monitor, in the order they are found.
#include <deque>
#include <memory>

#include "platform/keyboard/keyboard.h"
#include "platform/monitor/node_monitor.h"

namespace quillbrook {

class MonitorKeyboard : public Keyboard {
 public:
  MonitorKeyboard(std::unique_ptr<Keyboard> own, NodeMonitor& monitor);

  bool KeyWaiting() override;
  uint8_t ReadKey() override;
  void Flush() override;
  KeySource LastReadSource() const override { return lastSource_; }
  void Restore() override { own_->Restore(); }
  void Resume() override { own_->Resume(); }
  // A wait wakes for the door's own keyboard and for the monitor's socket.
  void AddToWait(WaitSet& set) override;
  void TakeReady(const WaitSet& set) override { own_->TakeReady(set); }

 private:
  struct Read {
    uint8_t byte;
    KeySource source;
  };

  // Takes every key a source has; an extended key's two reads together.
  void Gather(Keyboard& keys, KeySource source);

  std::unique_ptr<Keyboard> own_;
  NodeMonitor& monitor_;
  std::deque<Read> reads_;
  KeySource lastSource_ = KeySource::kTerminal;
};

}  // namespace quillbrook
