#pragma once
// DCD of a tty with modem lines. With CLOCAL set no hang-up reaches the door
// by itself, so the carrier is known only by asking the driver; it is asked
// at most once a second, and the answer is kept in between.
#include <cstdint>

namespace quillbrook {

class CarrierDetectAnswer {
 public:
  static constexpr uint32_t kAskTicks = 18;  // one second of clock ticks

  // ask() reads DCD from the driver; now is the clock's tick count.
  template <typename Ask>
  bool Present(uint32_t now, Ask&& ask) {
    if (!asked_ || now - askedAt_ >= kAskTicks) {
      present_ = ask();
      asked_ = true;
      askedAt_ = now;
    }
    return present_;
  }

 private:
  uint32_t askedAt_ = 0;
  bool asked_ = false;
  bool present_ = true;
};

}  // namespace quillbrook
