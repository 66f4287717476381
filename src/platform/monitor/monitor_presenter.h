#pragma once
// Shows the local screen to the node's monitors beside the door's own
// presenter, which sees no difference: every call reaches it unchanged.
#include <memory>

#include "platform/monitor/node_monitor.h"
#include "platform/screen/screen_presenter.h"

namespace quillbrook {

class MonitorPresenter : public ScreenPresenter {
 public:
  MonitorPresenter(std::unique_ptr<ScreenPresenter> own, NodeMonitor& monitor)
      : own_(std::move(own)), monitor_(monitor) {}

  void Show(const TextScreen& screen) override {
    own_->Show(screen);
    monitor_.ShowScreen(screen);
  }
  bool HearsTeletype() const override { return own_->HearsTeletype(); }
  void Teletype(std::string_view bytes) override { own_->Teletype(bytes); }
  void Ring(const TextScreen& screen) override {
    own_->Ring(screen);
    monitor_.ShowScreen(screen);
    monitor_.Ring();
  }
  void Pause(uint32_t ms) override { own_->Pause(ms); }
  // The monitors go on watching while the door's terminal is handed over.
  void Restore(const TextScreen& screen) override {
    own_->Restore(screen);
    monitor_.ShowScreen(screen);
  }
  void Resume(const TextScreen& screen) override { own_->Resume(screen); }
  bool HoldsOutput() const override { return own_->HoldsOutput(); }
  void AddToWait(WaitSet& set) override { own_->AddToWait(set); }
  void TakeReady(const WaitSet& set) override { own_->TakeReady(set); }
  void Close(const TextScreen& screen) override {
    own_->Close(screen);
    monitor_.ShowScreen(screen);
  }

 private:
  std::unique_ptr<ScreenPresenter> own_;
  NodeMonitor& monitor_;
};

}  // namespace quillbrook
