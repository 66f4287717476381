/*
 * Runs each byte through a small state machine that tells plain text from ANSI sequences. A byte
 * first goes into the replay buffer while there is room; plain text empties it again, so within a
 * sequence it holds what has come since the escape. ExecuteAnsiSequence takes over at a final byte
 * and AbandonAnsiSequence at a malformed one, and both end in ResetAnsiParser. The state outlives
 * the call, so a sequence may be split across several writes.
 */
#include "console/console_write_char.h"

#include "console/ansi_sequence.h"
#include "console/console_bell.h"

namespace quillbrook {
namespace {

constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kBell = 0x07;

void WriteNormal(AnsiConsoleState& state, TextScreen& screen, uint8_t byte) {
  switch (byte) {
    case kEscape: state.parserState = AnsiParserState::kGotEscape; break;
    case kLineFeed: {
      // The row that may scroll in is blank on black, whatever the background.
      const uint8_t attribute = screen.Attribute();
      screen.SetAttribute(attribute & 0x0F);
      screen.WriteByte(kLineFeed);
      screen.SetAttribute(attribute);
      break;
    }
    case kFormFeed: screen.ClearWindow(); break;
    case kBell: ConsoleBell(screen); break;
    default: screen.WriteByte(byte); break;
  }
  // This drops the escape byte from the buffer too, so ESC followed by x shows only x, and a later
  // replay starts at the bracket.
  state.replayLength = 0;
}

void AddDigit(AnsiConsoleState& state, uint8_t digit) {
  AnsiParameterText& text = state.parameters[state.parameterCount - 1];
  if (text.length < AnsiParameterText::kMaxDigits) text.digits[text.length++] = static_cast<char>(digit);
  state.parserState = AnsiParserState::kInNumber;
}

void WriteInSequence(AnsiConsoleState& state, TextScreen& screen, uint8_t byte) {
  if (byte >= '0' && byte <= '9') {
    AddDigit(state, byte);
  } else if (byte == '=' || byte == '?') {
    // private-mode markers carry no meaning here
  } else if (byte == ';') {
    // A leading separator is allowed and leaves the first parameter empty. A second one in a row,
    // as in ESC[1;;2H, abandons the sequence: [1;; is shown as text and 2H follows as plain bytes.
    if (state.parserState == AnsiParserState::kAfterSeparator ||
        state.parameterCount == AnsiConsoleState::kMaxParameters) {
      AbandonAnsiSequence(state, screen);
      return;
    }
    ++state.parameterCount;
    state.parserState = AnsiParserState::kAfterSeparator;
  } else {
    ExecuteAnsiSequence(state, screen, byte);
  }
}

}  // namespace

// The count starts at 1 because AddDigit writes to the parameter at count minus one before any
// separator has come.
void ResetAnsiParser(AnsiConsoleState& state) {
  state.parserState = AnsiParserState::kNormal;
  state.replayLength = 0;
  state.parameterCount = 1;
  state.parameters = {};
}

void ConsoleWriteChar(AnsiConsoleState& state, TextScreen& screen, uint8_t byte) {
  if (state.replayLength < AnsiConsoleState::kReplayCapacity) state.replay[state.replayLength++] = byte;
  switch (state.parserState) {
    case AnsiParserState::kNormal: WriteNormal(state, screen, byte); break;
    case AnsiParserState::kGotEscape:
      if (byte == '[') {
        state.parserState = AnsiParserState::kInSequence;
      } else {
        AbandonAnsiSequence(state, screen);
      }
      break;
    case AnsiParserState::kInSequence:
    case AnsiParserState::kAfterSeparator:
    case AnsiParserState::kInNumber: WriteInSequence(state, screen, byte); break;
  }
}

void ConsoleWriteText(AnsiConsoleState& state, TextScreen& screen, std::string_view text) {
  for (char c : text) ConsoleWriteChar(state, screen, static_cast<uint8_t>(c));
}

}  // namespace quillbrook
