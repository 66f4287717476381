#include "platform/system/error_output_linux.h"

#include <string>

#include "platform/system/outside_text.h"

namespace quillbrook {

namespace {

// Well below PIPE_BUF, so that a pipe takes a line in one piece, also
// when lines of doors sharing one log come at once.
constexpr size_t kMaxLine = 2048;

// At most `limit` bytes of a UTF-8 text, cut between characters.
std::string_view CutBetweenCharacters(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

void StandardErrorOutput::WriteLine(std::string_view line) {
  if (dropped_ > 0 && !droppedTold_) {
    const std::string note = "quillbrook: standard error did not take " + std::to_string(dropped_) +
                             (dropped_ == 1 ? " line" : " lines") + " in time; the door went on without them\n";
    droppedTold_ = writer_.Write(note) == LineWriter::Result::kWritten;
  }
  const std::string text = std::string(CutBetweenCharacters(SafeText(line), kMaxLine)) + "\n";
  if (writer_.Write(text) == LineWriter::Result::kDropped) ++dropped_;
}

}  // namespace quillbrook
