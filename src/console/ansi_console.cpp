#include "console/ansi_console.h"

#include <algorithm>
#include <array>

#include "platform/system/ascii.h"
#include "platform/system/byte_scan.h"

namespace quillbrook {
namespace {

constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kBell = 0x07;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kBackspace = 0x08;

// The erase commands work on a fixed page of 80 by 25, whatever the window;
// moves that leave the window are ignored by the screen, so rows outside it
// are never cleared.
constexpr int kPageColumns = 80;
constexpr int kPageRows = 25;

// The two-tone bell of a bell byte in the text: 400 Hz for 150 ms, then
// 300 Hz for 100 ms.
void ConsoleBell(Speaker& speaker) {
  speaker.SoundOn(400);
  speaker.DelayMs(150);
  speaker.SoundOn(300);
  speaker.DelayMs(100);
  speaker.SoundOff();
}

// Clears columns a to b of the cursor's row; the cursor ends in the row.
void ClearColumns(TextScreen& screen, int a, int b) {
  screen.MoveTo(a, screen.CursorRow());
  // A window narrower than the page ends its rows earlier; spaces written up
  // to its last column would wrap, so its right edge counts as the row's end.
  if (b == kPageColumns || b >= screen.WindowWidth()) {
    screen.ClearToEndOfRow();
    return;
  }
  for (int i = a; i <= b; ++i) screen.WriteByte(' ');
}

// Clears from column x1, row y1 to column x2, row y2 in reading order and
// puts the cursor back where it was.
void ClearRegion(TextScreen& screen, int x1, int y1, int x2, int y2) {
  const int column = screen.CursorColumn();
  const int row = screen.CursorRow();
  screen.MoveTo(x1, y1);
  if (y1 == y2) {
    ClearColumns(screen, x1, x2);
  } else {
    ClearColumns(screen, x1, kPageColumns);
    for (int y = y1 + 1; y <= y2 - 1; ++y) {
      screen.MoveTo(1, y);
      ClearColumns(screen, 1, kPageColumns);
    }
    screen.MoveTo(1, y2);
    ClearColumns(screen, 1, x2);
  }
  screen.MoveTo(column, row);
}

uint8_t SwapHalves(uint8_t attribute) {
  return static_cast<uint8_t>((attribute << 4) | (attribute >> 4));
}

// One parameter value of "m" applied to the screen's attribute, with the
// bold, blink and reverse switches kept in the state.
void SetAttributeForParameter(AnsiConsoleState& state, TextScreen& screen, int value) {
  uint8_t attribute = screen.Attribute();
  // Colours are applied to the unreversed attribute and reversed again after.
  if (state.reverse) attribute = SwapHalves(attribute);
  const uint8_t foreground = attribute & 0x0F;
  const uint8_t background = attribute & 0xF0;
  if (value == 0) {
    attribute = 0x07;
    state.bold = state.blink = state.reverse = false;
  } else if (value == 1 || value == 4) {
    state.bold = true;
  } else if (value == 5 || value == 6) {
    state.blink = true;
  } else if (value == 7) {
    state.reverse = true;
  } else if (value == 8) {
    attribute = 0x00;
  } else if (value == 27) {
    state.reverse = false;
  } else if (value >= 30 && value <= 37) {
    attribute = static_cast<uint8_t>(background + AnsiColourToPc(value - 30));
  } else if (value >= 40 && value <= 47) {
    attribute = static_cast<uint8_t>(foreground + 16 * AnsiColourToPc(value - 40));
  }
  if (state.reverse) attribute = SwapHalves(attribute);
  if (state.bold) attribute |= 0x08;
  if (state.blink) attribute |= 0x80;
  screen.SetAttribute(attribute);
}

// The parameter's value as a signed 16-bit number: empty gives 1, and five
// digits above 32767 stay at 32767.
int AnsiParameterValue(const AnsiParameterText& text) {
  if (text.length == 0) return 1;
  int value = 0;
  for (int i = 0; i < text.length; ++i) value = value * 10 + (text.digits[i] - '0');
  return std::min(value, 32767);
}

using ParameterValues = std::array<int, AnsiConsoleState::kMaxParameters>;

ParameterValues TakeParameterValues(AnsiConsoleState& state) {
  ParameterValues values{};
  for (size_t i = 0; i < values.size(); ++i) {
    AnsiParameterText& text = state.parameters[i];
    text.defaulted = text.length == 0;
    values[i] = AnsiParameterValue(text);
  }
  return values;
}

// Targets below the window's first column or row come back to it; targets
// past its far edges are left to the screen, which ignores them.
void MoveClamped(TextScreen& screen, int column, int row) {
  screen.MoveTo(std::max(column, 1), std::max(row, 1));
}

void EraseInDisplay(TextScreen& screen, int mode) {
  switch (mode) {
    case 0:
      ClearRegion(screen, screen.CursorColumn(), screen.CursorRow(), kPageColumns, kPageRows);
      break;
    case 1: ClearRegion(screen, 1, 1, screen.CursorColumn(), screen.CursorRow()); break;
    case 2: screen.ClearWindow(); break;
    default: break;
  }
}

void EraseInLine(TextScreen& screen, int mode) {
  const int column = screen.CursorColumn();
  const int row = screen.CursorRow();
  switch (mode) {
    case 0: screen.ClearToEndOfRow(); break;
    case 1: ClearRegion(screen, 1, row, column, row); break;
    case 2: ClearRegion(screen, 1, row, kPageColumns, row); break;
    default: break;
  }
}

void SetAttributes(AnsiConsoleState& state, TextScreen& screen, const ParameterValues& values) {
  for (int i = 0; i < state.parameterCount; ++i) {
    // An empty parameter is the reset, as an ANSI terminal reads it: the
    // caller's screen and the sysop's must not differ on a bare ESC[m.
    const int value = state.parameters[i].defaulted ? 0 : values[i];
    SetAttributeForParameter(state, screen, value);
  }
}

// An unknown final byte: the sequence from its "[" is text, but a form feed
// or bell among it keeps its plain-text meaning.
void ShowUnknownSequence(const AnsiConsoleState& state, TextScreen& screen) {
  for (int i = 0; i < state.replayLength; ++i) {
    const uint8_t byte = state.replay[i];
    if (byte == kFormFeed) {
      screen.ClearWindow();
    } else if (byte == kBell) {
      ConsoleBell(screen.ScreenSpeaker());
    } else {
      screen.WriteByte(byte);
    }
  }
}

// The two ends of a sequence: carried out on its final byte, or abandoned
// and its kept bytes written through the screen's own teletype handling.
void ExecuteAnsiSequence(AnsiConsoleState& state, TextScreen& screen, uint8_t finalByte) {
  ParameterValues values = TakeParameterValues(state);
  int& p1 = values[0];
  const int p2 = values[1];
  if ((finalByte == 'J' || finalByte == 'K') && state.parameters[0].defaulted) p1 = 2;
  if (finalByte >= 'A' && finalByte <= 'D' && p1 == 0) p1 = 1;
  const int column = screen.CursorColumn();
  const int row = screen.CursorRow();
  switch (finalByte) {
    case 'H':
    case 'f': MoveClamped(screen, p2, p1); break;
    case 'A': MoveClamped(screen, column, row - p1); break;
    case 'B': MoveClamped(screen, column, row + p1); break;
    case 'C': MoveClamped(screen, column + p1, row); break;
    case 'D': MoveClamped(screen, column - p1, row); break;
    case 'J': EraseInDisplay(screen, p1); break;
    case 'K': EraseInLine(screen, p1); break;
    case 'h':
    case 'l': break;  // mode changes are consumed, not carried out
    case 'm': SetAttributes(state, screen, values); break;
    case 's':
      state.savedColumn = column;
      state.savedRow = row;
      break;
    case 'u': screen.MoveTo(state.savedColumn, state.savedRow); break;
    default: ShowUnknownSequence(state, screen); break;
  }
  ResetAnsiParser(state);
}

void AbandonAnsiSequence(AnsiConsoleState& state, TextScreen& screen) {
  for (int i = 0; i < state.replayLength; ++i) screen.WriteByte(state.replay[i]);
  ResetAnsiParser(state);
}

void WriteNormal(AnsiConsoleState& state, TextScreen& screen, uint8_t byte) {
  state.replayLength = 0;
  if (byte >= 0x20) {
    screen.WriteByte(byte);
    return;
  }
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
    case kBell: ConsoleBell(screen.ScreenSpeaker()); break;
    default: screen.WriteByte(byte); break;
  }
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

void ResetAnsiParser(AnsiConsoleState& state) {
  state.parserState = AnsiParserState::kNormal;
  state.replayLength = 0;
  state.parameterCount = 1;
  state.parameters = {};
}

namespace {

// Every byte but the two that come most: a glyph of plain text and a digit
// of a sequence's parameter. Kept out of line, so that those two cost no
// more than their own work.
[[gnu::noinline]] void WriteOtherByte(AnsiConsoleState& state, TextScreen& screen, uint8_t byte) {
  if (state.parserState == AnsiParserState::kNormal) {
    WriteNormal(state, screen, byte);
    return;
  }
  if (state.replayLength < AnsiConsoleState::kReplayCapacity) state.replay[state.replayLength++] = byte;
  if (state.parserState == AnsiParserState::kGotEscape) {
    if (byte == '[') {
      state.parserState = AnsiParserState::kInSequence;
    } else {
      AbandonAnsiSequence(state, screen);
    }
    return;
  }
  WriteInSequence(state, screen, byte);
}

}  // namespace

void ConsoleWriteChar(AnsiConsoleState& state, TextScreen& screen, uint8_t byte) {
  // Plain text keeps no bytes: the replay buffer is empty outside a sequence.
  if (state.parserState == AnsiParserState::kNormal && byte >= 0x20) {
    screen.WriteByte(byte);
    return;
  }
  const bool inParameters = state.parserState == AnsiParserState::kInSequence ||
                            state.parserState == AnsiParserState::kAfterSeparator ||
                            state.parserState == AnsiParserState::kInNumber;
  if (inParameters && byte >= '0' && byte <= '9') {
    if (state.replayLength < AnsiConsoleState::kReplayCapacity) state.replay[state.replayLength++] = byte;
    AddDigit(state, byte);
    return;
  }
  WriteOtherByte(state, screen, byte);
}

namespace {

// What plain text holds that is more than a glyph: the start of a sequence
// and the bytes that the console or the screen's teletype act on.
using TextControls = AnyOfBytes<kEscape, kFormFeed, kBell, kCarriageReturn, kLineFeed, kBackspace>;

}  // namespace

// Outside a sequence, runs of plain glyphs go to the screen whole, and the
// controls between them straight to the plain text's handling: as
// ConsoleWriteChar of each, for a fraction of the work.
void ConsoleWriteText(AnsiConsoleState& state, TextScreen& screen, std::string_view text) {
  while (!text.empty()) {
    if (state.parserState != AnsiParserState::kNormal) {
      ConsoleWriteChar(state, screen, static_cast<uint8_t>(text.front()));
      text.remove_prefix(1);
      continue;
    }
    const size_t run = FindFirstOf<TextControls>(text);
    screen.WriteGlyphs(text.substr(0, run));
    if (run == text.size()) return;
    if (text.substr(run, 2) == "\r\n") {
      // The end of a line, as a CR and then a line feed whose row may
      // scroll in blank on black.
      screen.NewLine(screen.Attribute() & 0x0F);
      text.remove_prefix(run + 2);
      continue;
    }
    WriteNormal(state, screen, static_cast<uint8_t>(text[run]));
    text.remove_prefix(run + 1);
  }
}

}  // namespace quillbrook
