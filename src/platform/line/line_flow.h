#pragma once
// Receive flow control with two levels: stopped once the input buffer holds
// stopLevel bytes or more, started again only when fewer than startLevel
// remain, so that RTS does not flutter around one level.
#include <cstddef>
#include <cstdint>

namespace quillbrook {

inline bool ReceiveFlowStopped(size_t held, uint16_t stopLevel, uint16_t startLevel,
                               bool stoppedBefore) {
  if (held >= stopLevel) return true;
  if (held < startLevel) return false;
  return stoppedBefore;
}

}  // namespace quillbrook
