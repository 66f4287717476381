#include "platform/transfer/sender_report.h"

#include <cctype>
#include <string_view>

namespace quillbrook {

namespace {

// Longer lines are cut: sz's own lines are short, and what it prints
// about a name stays bounded.
constexpr size_t kLongestLine = 200;

constexpr std::string_view kSending = "Sending: ";
constexpr std::string_view kBytesSent = "Bytes Sent:";

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// Digits after optional blanks; at stays after the last digit.
uint64_t Number(std::string_view text, size_t& at) {
  while (at < text.size() && text[at] == ' ') ++at;
  uint64_t value = 0;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
    value = value * 10 + static_cast<uint64_t>(text[at] - '0');
    ++at;
  }
  return value;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

}  // namespace

void SenderReportParser::Feed(uint8_t byte) {
  if (byte == '\r' || byte == '\n') {
    EndLine();
  } else if (line_.size() < kLongestLine) {
    line_.push_back(static_cast<char>(byte));
  }
}

void SenderReportParser::EndLine() {
  std::string_view line = line_;
  if (StartsWith(line, kSending)) {
    ++report_.filesStarted;
    report_.file = std::string(line.substr(kSending.size()));
    report_.bytesSent = 0;
    report_.fileSize = 0;
  } else if (StartsWith(line, kBytesSent)) {
    size_t at = kBytesSent.size();
    report_.bytesSent = Number(line, at);
    // The closing progress line gives no total: the file is whole.
    if (at < line.size() && line[at] == '/') {
      ++at;
      report_.fileSize = Number(line, at);
    } else if (report_.fileSize < report_.bytesSent) {
      report_.fileSize = report_.bytesSent;
    }
  } else if (!Trimmed(line).empty()) {
    report_.lastMessage = std::string(Trimmed(line));
  }
  line_.clear();
}

}  // namespace quillbrook
