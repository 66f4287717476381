#pragma once

namespace quillbrook {

// Which passes a print runs; all on at start.
struct OutputSwitches {
  bool macrosOn = true;
  bool pipeCodesOn = true;
  bool atCodesOn = true;
  // The caller's line has stopped taking bytes and the door is ending for
  // it: what is still printed reaches the local screen alone.
  bool lineHeld = false;
};

}  // namespace quillbrook
