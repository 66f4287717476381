#pragma once
// The local console's ANSI writer: every byte the door prints reaches the
// local text screen through here, ANSI sequences interpreted. What the
// interpreter keeps between bytes is in AnsiConsoleState, so that a sequence
// may arrive split over several writes; fixed buffers only.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/screen/text_screen.h"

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

// The PC colour of ANSI colour 0..7 (the two orders differ in red and blue,
// yellow and cyan).
constexpr uint8_t AnsiColourToPc(int ansiColour) {
  constexpr uint8_t kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kPcColour[ansiColour & 7];
}

// Back to plain text with no sequence begun; attribute switches and the
// saved position stay.
void ResetAnsiParser(AnsiConsoleState& state);

void ConsoleWriteChar(AnsiConsoleState& state, TextScreen& screen, uint8_t byte);
void ConsoleWriteText(AnsiConsoleState& state, TextScreen& screen, std::string_view text);

}  // namespace quillbrook
