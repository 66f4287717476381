#pragma once
// The relay between the sending program's pipes and the caller's line: the
// program's output goes to the line as the line takes it, the caller's
// bytes go to the program's input, its standard error is read for
// progress. One thread; every wait blocks in the line's poll, with the
// pipes and the watch's descriptor in an epoll set beside the line.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/clock.h"
#include "platform/transfer/file_transfer.h"
#include "platform/transfer/sender_process.h"
#include "platform/transfer/sender_report.h"

namespace quillbrook {

struct SendFile {
  std::string path;
  uint64_t size = 0;
};

class TransferRelay {
 public:
  TransferRelay(SerialLine& line, SenderProcess& sender, TransferWatch& watch, Clock& clock,
                const std::vector<SendFile>& files);
  ~TransferRelay();
  TransferRelay(const TransferRelay&) = delete;
  TransferRelay& operator=(const TransferRelay&) = delete;

  // Until the program has closed its output and all of it is on the line
  // (kNone), or the watch stops the transfer.
  TransferStop Run();
  const SenderReport& Report() const { return report_.Report(); }
  TransferProgress Progress() const;

 private:
  bool ToLine();
  bool ToSender();
  bool ReadReport();
  void Wait();
  void Watch(int fd, bool wanted, uint32_t events, bool& watched);

  SerialLine& line_;
  SenderProcess& sender_;
  TransferWatch& watch_;
  Clock& clock_;
  const std::vector<SendFile>& files_;
  SenderReportParser report_;

  std::vector<uint8_t> toLine_;
  size_t lineAt_ = 0, lineEnd_ = 0;
  std::vector<uint8_t> toSender_;
  size_t senderAt_ = 0, senderEnd_ = 0;
  bool outputEnded_ = false;
  bool errorEnded_ = false;
  bool reportFull_ = false;  // the last pass read a full piece of the report

  int epoll_ = -1;
  bool outputWatched_ = false, inputWatched_ = false, errorWatched_ = false;
};

}  // namespace quillbrook
