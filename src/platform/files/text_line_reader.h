#pragma once
// The door's text-file rules, fed one byte at a time:
// - CR ends a line; an LF right after the CR belongs to that line end, even
//   when it arrives in a later chunk.
// - A lone LF is an ordinary character, unless the reader also takes it as a
//   line end (the settings file, which a sysop edits on Linux).
// - Ctrl-Z (26) ends the text: nothing behind it is read.
// - A line keeps its first 255 characters; the rest of it is skipped.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/files/files.h"

namespace quillbrook {

enum class LineEnds { kCarriageReturn, kCarriageReturnOrLineFeed };

class TextLineReader {
 public:
  static constexpr size_t kMaxLineLength = 255;
  static constexpr uint8_t kEndOfText = 26;

  enum class Effect { kTaken, kLineEnded, kTextEnded };

  explicit TextLineReader(LineEnds lineEnds = LineEnds::kCarriageReturn);

  // After kLineEnded the finished line waits in Line(); after kTextEnded
  // every further byte is ignored and reported as kTextEnded again.
  Effect Feed(uint8_t byte);
  // Feed of the bytes in turn up to the first that has an effect other than
  // kTaken, that one included: the count fed, and its effect (kTaken when
  // none had another).
  size_t FeedSome(std::span<const uint8_t> bytes, Effect& effect);
  // The line collected so far (the finished one after kLineEnded), and a
  // fresh start for the next, which reuses its room.
  std::string_view Line() const { return line_; }
  void StartLine() { line_.clear(); }
  // Whether the next byte begins a line of its own: no line is under way,
  // no LF is awaited and the text goes on.
  bool AtLineStart() const { return line_.empty() && !awaitsLineFeed_ && !textEnded_; }

  bool TextEnded() const { return textEnded_; }
  // True when the last byte ended a line with CR, so an LF now is swallowed.
  bool AwaitsLineFeed() const { return awaitsLineFeed_; }

 private:
  LineEnds lineEnds_;
  std::string line_;
  bool awaitsLineFeed_ = false;
  bool textEnded_ = false;
};

// Line reading over an open File in 64 KB chunks: memory stays at one chunk
// and one line, whatever the file holds, and a long display file costs few
// reads.
class TextFile {
 public:
  static constexpr size_t kChunkSize = 64 * 1024;

  // beforeEachChunk runs before every read of the file; it may throw to end
  // a long read (one line of gigabytes without a CR), as the door does on a
  // pending signal.
  explicit TextFile(File& file, LineEnds lineEnds = LineEnds::kCarriageReturn,
                    std::function<void()> beforeEachChunk = {});

  // True when nothing more can be read: the end of the data, or a Ctrl-Z
  // next. So "a\r\n" gives one line and is then at its end.
  bool AtEnd();
  // The next line without its line end; "" when at the end. A failed read
  // raises the run-time error with the file's DOS error number, unless
  // EndAtReadFailure was asked: the text then ends there, with what was
  // read of its last line, and ReadFailed() says so.
  std::string ReadLine() { return std::string(NextLine()); }
  // The same, held here until the next call of NextLine or AtEnd.
  std::string_view NextLine();

  void EndAtReadFailure() { endAtReadFailure_ = true; }
  bool ReadFailed() const { return readFailed_; }

 private:
  // Makes at least one unread byte available; false at the end of the data.
  bool Fill();

  File& file_;
  LineEnds lineEnds_;
  TextLineReader reader_;
  std::function<void()> beforeEachChunk_;
  std::unique_ptr<uint8_t[]> chunk_;
  size_t chunkLength_ = 0;
  size_t chunkPosition_ = 0;
  bool dataEnded_ = false;
  bool endAtReadFailure_ = false;
  bool readFailed_ = false;
};

}  // namespace quillbrook
