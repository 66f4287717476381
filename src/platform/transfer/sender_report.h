#pragma once
// What sz tells on its standard error while it sends: "Sending: NAME" as
// each file starts, "Bytes Sent: N/TOTAL ..." as it goes (lines ended by
// CR), and its other messages, of which the last one says why it stopped.
#include <cstdint>
#include <string>

namespace quillbrook {

struct SenderReport {
  int filesStarted = 0;
  std::string file;          // as sz names it
  uint64_t bytesSent = 0;    // of the current file
  uint64_t fileSize = 0;     // 0 until sz has told it
  std::string lastMessage;   // the last line that was no progress line
};

class SenderReportParser {
 public:
  void Feed(uint8_t byte);
  const SenderReport& Report() const { return report_; }

 private:
  void EndLine();

  SenderReport report_;
  std::string line_;
};

}  // namespace quillbrook
