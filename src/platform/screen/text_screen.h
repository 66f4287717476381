#pragma once
// The local text screen in memory: 80 columns of character and attribute
// bytes, 25 rows (43 or 50 in the small font), a window, a cursor and the
// current attribute. It offers what the console emulation needs of a PC text
// screen; a presenter shows the cells to the sysop.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/screen/speaker.h"

namespace quillbrook {

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  bool operator==(const Cell&) const = default;
};

// Hears every byte written through the screen's teletype path, after the
// cells have changed, a run of glyphs at a time; a transcript is made from
// it.
class TeletypeListener {
 public:
  virtual ~TeletypeListener() = default;
  virtual void Teletype(std::string_view bytes) = 0;
};

class TextScreen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kMaxRows = 50;
  static constexpr uint8_t kStartAttribute = 0x07;

  explicit TextScreen(Speaker& speaker, int rows = 25);

  // The whole screen, rows and columns 1-based.
  int Rows() const { return rows_; }
  // 25, 43 or 50; like a video mode switch it clears the screen and makes
  // the window the whole screen. Other counts are refused.
  bool SetRows(int rows);
  const Cell& At(int column, int row) const { return cells_[Index(column - 1, row - 1)]; }
  // Goes up whenever a cell, the cursor or its shape changes.
  uint64_t ChangeCount() const { return changes_; }

  // The window in screen positions; refused when it does not fit the screen.
  bool SetWindow(int left, int top, int right, int bottom);
  int WindowLeft() const { return left_ + 1; }
  int WindowTop() const { return top_ + 1; }
  int WindowWidth() const { return right_ - left_ + 1; }
  int WindowHeight() const { return bottom_ - top_ + 1; }

  // What the console emulation uses; positions are relative to the window.
  void WriteByte(uint8_t byte) {
    if (IsGlyph(byte) && listener_ == nullptr) {
      PutGlyph(byte);
      ++changes_;
      return;
    }
    WriteControlOrHeard(byte);
  }
  // WriteByte of each, for bytes that are all glyphs (none of CR, LF,
  // backspace or bell); the listener hears them in one piece.
  void WriteGlyphs(std::string_view glyphs);
  // WriteByte of a CR and an LF, except that a row the line feed scrolls in
  // is filled in lineFeedAttribute.
  void NewLine(uint8_t lineFeedAttribute);
  static constexpr bool IsGlyph(uint8_t byte) {
    return byte != 0x0D && byte != 0x0A && byte != 0x08 && byte != 0x07;
  }
  int CursorColumn() const { return column_ - left_ + 1; }
  int CursorRow() const { return row_ - top_ + 1; }
  void MoveTo(int column, int row);  // ignored when outside the window
  void ClearWindow();                // with the current attribute; cursor to 1,1
  void ClearToEndOfRow();
  uint8_t Attribute() const { return attribute_; }
  void SetAttribute(uint8_t attribute) { attribute_ = attribute; }
  // The speaker the screen beeps on, for the console's own two-tone bell.
  Speaker& ScreenSpeaker() const { return speaker_; }

  // The cursor in screen positions and its shape as video BIOS scan lines
  // (a start line with bit 5 set hides it).
  int CursorScreenColumn() const { return column_ + 1; }
  int CursorScreenRow() const { return row_ + 1; }
  void SetCursorType(uint8_t start, uint8_t end);
  uint8_t CursorStart() const { return cursorStart_; }
  uint8_t CursorEnd() const { return cursorEnd_; }

  void SetTeletypeListener(TeletypeListener* listener) { listener_ = listener; }

 private:
  // Rows are kept in any order: a window as wide as the screen scrolls by
  // turning the order of its rows, not by moving their cells.
  int Index(int column, int row) const { return rowAt_[row] * kColumns + column; }
  void PutGlyph(uint8_t character) {
    cells_[Index(column_, row_)] = Cell{character, attribute_};
    if (column_ < right_) {
      ++column_;
      return;
    }
    // Past the last column the teletype goes on at once on the next row, so a
    // full last row of the window scrolls as soon as its last cell is written.
    column_ = left_;
    LineFeed(attribute_);
  }
  void PutGlyphs(const uint8_t* glyphs, size_t count);
  void WriteControlOrHeard(uint8_t byte);
  void LineFeed(uint8_t fillAttribute) {
    if (row_ < bottom_) {
      ++row_;
    } else {
      ScrollWindowUp(fillAttribute);
    }
  }
  void ScrollWindowUp(uint8_t fillAttribute);
  void Fill(int row, int fromColumn, int toColumn, uint8_t attribute);
  void Fill(int row, int fromColumn, int toColumn) { Fill(row, fromColumn, toColumn, attribute_); }

  Speaker& speaker_;
  TeletypeListener* listener_ = nullptr;
  std::array<Cell, kColumns * kMaxRows> cells_{};
  std::array<uint8_t, kMaxRows> rowAt_{};  // where each screen row's cells are
  std::array<Cell, kColumns> blankRow_{};  // spaces, in the attribute of the last fill
  int rows_;
  // Window edges and cursor, 0-based screen positions.
  int left_ = 0, top_ = 0, right_ = kColumns - 1, bottom_;
  int column_ = 0, row_ = 0;
  uint8_t attribute_ = kStartAttribute;
  uint8_t cursorStart_ = 6, cursorEnd_ = 7;
  uint64_t changes_ = 0;
};

}  // namespace quillbrook
