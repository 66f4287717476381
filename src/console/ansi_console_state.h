#pragma once
// What the local console's ANSI interpreter keeps between bytes, so that a
// sequence may arrive split over several writes. Fixed buffers only.
#include <array>
#include <cstdint>

namespace quillbrook {

enum class AnsiParserState : uint8_t {
  kNormal,          // plain text
  kGotEscape,       // an ESC was received
  kInSequence,      // ESC and "[" were received
  kAfterSeparator,  // a ";" was received in a sequence
  kInNumber,        // a digit was received in a sequence
};

struct AnsiParameterText {
  static constexpr int kMaxDigits = 5;
  std::array<char, kMaxDigits> digits{};
  uint8_t length = 0;
  bool defaulted = false;  // empty when the sequence was executed
};

struct AnsiConsoleState {
  static constexpr int kReplayCapacity = 10;
  static constexpr int kMaxParameters = 5;

  AnsiParserState parserState = AnsiParserState::kNormal;
  // The bytes since the ESC that began the sequence, the ESC not among them;
  // shown as text when the sequence turns out not to be one.
  std::array<uint8_t, kReplayCapacity> replay{};
  uint8_t replayLength = 0;
  uint8_t parameterCount = 1;  // the parameter digits go to
  std::array<AnsiParameterText, kMaxParameters> parameters{};

  bool bold = false;
  bool blink = false;
  bool reverse = false;
  int savedColumn = 1;
  int savedRow = 1;
};

}  // namespace quillbrook
