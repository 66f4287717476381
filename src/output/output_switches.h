#pragma once

namespace quillbrook {

// Which passes a print runs; all on at start.
struct OutputSwitches {
  bool macrosOn = true;
  bool pipeCodesOn = true;
  bool atCodesOn = true;
};

}  // namespace quillbrook
