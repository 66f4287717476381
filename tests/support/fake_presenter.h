#pragma once
// A presenter of the local screen for the tests: it notes each call it is
// handed ("show ", "tty:BYTES ", "ring ", "pause:MS ", "restore ",
// "resume "), in order.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/screen/screen_presenter.h"

namespace quillbrook::testing {

class FakePresenter : public ScreenPresenter {
 public:
  void Show(const TextScreen&) override { calls += "show "; }
  void Teletype(std::string_view bytes) override { calls += "tty:" + std::string(bytes) + " "; }
  void Ring(const TextScreen&) override { calls += "ring "; }
  void Pause(uint32_t ms) override { calls += "pause:" + std::to_string(ms) + " "; }
  void Restore(const TextScreen&) override { calls += "restore "; }
  void Resume(const TextScreen&) override { calls += "resume "; }
  std::string calls;
};

}  // namespace quillbrook::testing
