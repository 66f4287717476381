#include "platform/files/text_line_reader.h"

#include <algorithm>

#include "platform/system/byte_scan.h"
#include "platform/system/program_end.h"

namespace quillbrook {

namespace {
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;

// The bytes that end a run of plain bytes, for each kind of line end.
using EndsOfCrLines = AnyOfBytes<TextLineReader::kEndOfText, kCarriageReturn>;
using EndsOfCrOrLfLines = AnyOfBytes<TextLineReader::kEndOfText, kCarriageReturn, kLineFeed>;
}  // namespace

TextLineReader::TextLineReader(LineEnds lineEnds) : lineEnds_(lineEnds) {}

TextLineReader::Effect TextLineReader::Feed(uint8_t byte) {
  if (textEnded_) return Effect::kTextEnded;
  // The flag lasts for one byte only: in CR LF LF the first LF is swallowed and the second is
  // judged by the line-end mode.
  bool swallow = awaitsLineFeed_ && byte == kLineFeed;
  awaitsLineFeed_ = false;
  if (swallow) return Effect::kTaken;
  if (byte == kEndOfText) {
    textEnded_ = true;
    return Effect::kTextEnded;
  }
  if (byte == kCarriageReturn) {
    awaitsLineFeed_ = true;
    return Effect::kLineEnded;
  }
  if (byte == kLineFeed && lineEnds_ == LineEnds::kCarriageReturnOrLineFeed) {
    return Effect::kLineEnded;
  }
  // Past the limit the rest of the line is read but not kept.
  if (line_.size() < kMaxLineLength) line_.push_back(static_cast<char>(byte));
  return Effect::kTaken;
}

// The runs of plain bytes between the line ends are kept a run at a time.
size_t TextLineReader::FeedSome(std::span<const uint8_t> bytes, Effect& effect) {
  effect = Effect::kTaken;
  size_t at = 0;
  while (at < bytes.size()) {
    if (!textEnded_ && !awaitsLineFeed_) {
      const std::string_view rest(reinterpret_cast<const char*>(bytes.data() + at), bytes.size() - at);
      const size_t end = at + (lineEnds_ == LineEnds::kCarriageReturn ? FindFirstOf<EndsOfCrLines>(rest)
                                                                       : FindFirstOf<EndsOfCrOrLfLines>(rest));
      const size_t kept = std::min(end - at, kMaxLineLength - std::min(line_.size(), kMaxLineLength));
      line_.append(reinterpret_cast<const char*>(bytes.data() + at), kept);
      at = end;
      if (at == bytes.size()) break;
    }
    effect = Feed(bytes[at++]);
    if (effect != Effect::kTaken) break;
  }
  return at;
}

TextFile::TextFile(File& file, LineEnds lineEnds, std::function<void()> beforeEachChunk)
    : file_(file),
      lineEnds_(lineEnds),
      reader_(lineEnds),
      beforeEachChunk_(std::move(beforeEachChunk)),
      chunk_(std::make_unique_for_overwrite<uint8_t[]>(kChunkSize)) {}

bool TextFile::Fill() {
  if (chunkPosition_ < chunkLength_) return true;
  if (dataEnded_) return false;
  if (beforeEachChunk_) beforeEachChunk_();
  long got = file_.Read(chunk_.get(), kChunkSize);
  if (got < 0 && endAtReadFailure_) {
    readFailed_ = dataEnded_ = true;
    return false;
  }
  if (got < 0) {
    uint8_t error = file_.LastError();
    RaiseRunTimeError(error != 0 ? error : dos_error::kReadPastEnd);
  }
  chunkLength_ = static_cast<size_t>(got);
  chunkPosition_ = 0;
  if (got == 0) dataEnded_ = true;
  return got > 0;
}

bool TextFile::AtEnd() {
  while (true) {
    if (reader_.TextEnded() || !Fill()) return true;
    uint8_t next = chunk_[chunkPosition_];
    if (next == TextLineReader::kEndOfText) return true;
    // The LF of a CR LF split across chunks is still part of the last line.
    if (!reader_.AwaitsLineFeed() || next != kLineFeed) return false;
    // After "A", CR, LF the line is done but the LF is still unread; without taking it here, an
    // empty line would seem to follow.
    reader_.Feed(next);
    ++chunkPosition_;
  }
}

std::string_view TextFile::NextLine() {
  reader_.StartLine();
  // A line that ends with a CR within the chunk read is not copied: the
  // view is of the chunk itself.
  if (lineEnds_ == LineEnds::kCarriageReturn && reader_.AtLineStart() && Fill()) {
    const std::string_view rest(reinterpret_cast<const char*>(chunk_.get() + chunkPosition_),
                                chunkLength_ - chunkPosition_);
    const size_t end = FindFirstOf<EndsOfCrLines>(rest);
    if (end < rest.size() && end <= TextLineReader::kMaxLineLength && rest[end] == kCarriageReturn) {
      reader_.Feed(kCarriageReturn);
      chunkPosition_ += end + 1;
      return rest.substr(0, end);
    }
  }
  while (!reader_.TextEnded() && Fill()) {
    TextLineReader::Effect effect = TextLineReader::Effect::kTaken;
    chunkPosition_ += reader_.FeedSome({chunk_.get() + chunkPosition_, chunkLength_ - chunkPosition_}, effect);
    if (effect != TextLineReader::Effect::kTaken) break;
  }
  return reader_.Line();
}

}  // namespace quillbrook
