#include "console/ansi_sequence.h"

#include <algorithm>
#include <array>

#include "console/ansi_colour.h"
#include "console/console_bell.h"
#include "console/console_clear.h"
#include "console/console_write_char.h"

namespace quillbrook {
namespace {

constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kBell = 0x07;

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
      ConsoleBell(screen);
    } else {
      screen.WriteByte(byte);
    }
  }
}

}  // namespace

int AnsiParameterValue(const AnsiParameterText& text) {
  if (text.length == 0) return 1;
  int value = 0;
  for (int i = 0; i < text.length; ++i) value = value * 10 + (text.digits[i] - '0');
  return std::min(value, 32767);
}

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

}  // namespace quillbrook
