/*
 * Keeps a text screen's cells, window and cursor in memory and applies teletype output to them.
 * Control bytes, and single bytes a listener must hear, pass through WriteControlOrHeard, runs of
 * glyphs through PutGlyphs; both wrap inside the window and scroll it through LineFeed. Cells are
 * reached by way of rowAt_, so a full-width scroll reorders row numbers instead of copying.
 * Changes to the picture raise changes_, which tells a presenter that there is something to draw.
 */
#include "platform/screen/text_screen.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <numeric>

#include "platform/system/byte_scan.h"


namespace quillbrook {
namespace {

bool IsScreenRowCount(int rows) { return rows == 25 || rows == 43 || rows == 50; }

constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kBell = 0x07;

}  // namespace

TextScreen::TextScreen(Speaker& speaker, int rows)
    : speaker_(speaker), rows_(IsScreenRowCount(rows) ? rows : 25), bottom_(rows_ - 1) {
  std::iota(rowAt_.begin(), rowAt_.end(), uint8_t{0});
}

bool TextScreen::SetRows(int rows) {
  if (!IsScreenRowCount(rows)) return false;
  rows_ = rows;
  left_ = 0;
  top_ = 0;
  right_ = kColumns - 1;
  bottom_ = rows_ - 1;
  std::fill(cells_.begin(), cells_.end(), Cell{' ', attribute_});
  std::iota(rowAt_.begin(), rowAt_.end(), uint8_t{0});
  column_ = 0;
  row_ = 0;
  ++changes_;
  return true;
}

bool TextScreen::SetWindow(int left, int top, int right, int bottom) {
  // The edges are checked before any is stored, so a refused window leaves the old one and the
  // cursor as they were.
  if (left < 1 || top < 1 || right > kColumns || bottom > rows_ || left > right || top > bottom) {
    return false;
  }
  left_ = left - 1;
  top_ = top - 1;
  right_ = right - 1;
  bottom_ = bottom - 1;
  column_ = left_;
  row_ = top_;
  ++changes_;
  return true;
}

void TextScreen::WriteControlOrHeard(uint8_t byte) {
  switch (byte) {
    case kCarriageReturn: column_ = left_; break;
    case kLineFeed: LineFeed(attribute_); break;
    // Backspace only steps the cursor: the cell keeps its character, and the window's left edge
    // stops it.
    case kBackspace:
      if (column_ > left_) --column_;
      break;
    case kBell: speaker_.Beep(); break;
    default: PutGlyph(byte); break;
  }
  ++changes_;
  if (listener_ != nullptr) listener_->Teletype(std::string_view(reinterpret_cast<const char*>(&byte), 1));
}

void TextScreen::NewLine(uint8_t lineFeedAttribute) {
  column_ = left_;
  LineFeed(lineFeedAttribute);
  ++changes_;
  if (listener_ != nullptr) listener_->Teletype("\r\n");
}

void TextScreen::WriteGlyphs(std::string_view glyphs) {
  if (glyphs.empty()) return;
  PutGlyphs(reinterpret_cast<const uint8_t*>(glyphs.data()), glyphs.size());
  ++changes_;
  if (listener_ != nullptr) listener_->Teletype(glyphs);
}

namespace {

// The cells of the glyphs in one attribute, sixteen at a time: a cell is a
// glyph's byte and the attribute's.
void FillCells(Cell* cells, const uint8_t* glyphs, size_t count, uint8_t attribute) {
  static_assert(sizeof(Cell) == 2 && offsetof(Cell, character) == 0 && offsetof(Cell, attribute) == 1);
  size_t at = 0;
  const byte_scan::Lanes attributes = byte_scan::Broadcast(attribute);
  const auto sixteen = [&](size_t from) {
    byte_scan::Lanes lanes;
    std::memcpy(&lanes, glyphs + from, sizeof lanes);
    const byte_scan::Lanes first = byte_scan::InterleaveLow(lanes, attributes);
    const byte_scan::Lanes second = byte_scan::InterleaveHigh(lanes, attributes);
    std::memcpy(static_cast<void*>(cells + from), &first, sizeof first);
    std::memcpy(static_cast<void*>(cells + from + 8), &second, sizeof second);
  };
  for (; at + 16 <= count; at += 16) sixteen(at);
  // The last few again as the sixteen that end with them.
  if (at < count && count >= 16) {
    // For 20 glyphs the loop writes cells 0 to 15 and this call 4 to 19; the overlap gets the same
    // values again, and nothing beyond the run is touched.
    sixteen(count - 16);
    return;
  }
  for (; at < count; ++at) cells[at] = Cell{glyphs[at], attribute};
}

}  // namespace

// PutGlyph of each, a row's part at a time.
void TextScreen::PutGlyphs(const uint8_t* glyphs, size_t count) {
  const uint8_t attribute = attribute_;  // a local: the cells' stores cannot change it
  while (count > 0) {
    // The cursor never rests past right_, so room is at least 1 and each turn makes progress.
    const size_t room = static_cast<size_t>(right_ - column_ + 1);
    const size_t here = std::min(count, room);
    Cell* cell = &cells_[Index(column_, row_)];
    FillCells(cell, glyphs, here, attribute);
    glyphs += here;
    count -= here;
    if (here < room) {
      column_ += static_cast<int>(here);
    } else {
      column_ = left_;
      LineFeed(attribute_);
    }
  }
}

void TextScreen::ScrollWindowUp(uint8_t fillAttribute) {
  if (left_ == 0 && right_ == kColumns - 1) {
    // The top row's cells are reused at the bottom: row numbers 0, 1, 2 become 1, 2, 0. Entries
    // outside the window's rows keep their place.
    const uint8_t topRow = rowAt_[top_];
    std::memmove(&rowAt_[top_], &rowAt_[top_ + 1], static_cast<size_t>(bottom_ - top_));
    rowAt_[bottom_] = topRow;
  } else {
    const int width = right_ - left_ + 1;
    // A narrower window shares its rows with cells beside it, which turning rowAt_ would drag
    // along. Copying from the top down reads each row before it is overwritten.
    for (int row = top_; row < bottom_; ++row) {
      std::copy_n(&cells_[Index(left_, row + 1)], width, &cells_[Index(left_, row)]);
    }
  }
  // Either way the bottom row still holds old cells at this point.
  Fill(bottom_, left_, right_, fillAttribute);
}

// Copied from a blank row made for the attribute, which a block copy does
// faster than a fill of two-byte cells.
void TextScreen::Fill(int row, int fromColumn, int toColumn, uint8_t attribute) {
  // One cell speaks for the whole row, because blankRow_ is only ever filled in full; repeated
  // fills in one attribute skip the rebuild.
  if (blankRow_[0].attribute != attribute) blankRow_.fill(Cell{' ', attribute});
  std::copy_n(blankRow_.begin(), toColumn - fromColumn + 1, &cells_[Index(fromColumn, row)]);
}

void TextScreen::MoveTo(int column, int row) {
  if (column < 1 || row < 1 || column > WindowWidth() || row > WindowHeight()) return;
  column_ = left_ + column - 1;
  row_ = top_ + row - 1;
  ++changes_;
}

void TextScreen::ClearWindow() {
  for (int row = top_; row <= bottom_; ++row) Fill(row, left_, right_);
  column_ = left_;
  row_ = top_;
  ++changes_;
}

void TextScreen::ClearToEndOfRow() {
  // The cell under the cursor is cleared too, and the cursor stays put.
  Fill(row_, column_, right_);
  ++changes_;
}

void TextScreen::SetCursorType(uint8_t start, uint8_t end) {
  cursorStart_ = start;
  cursorEnd_ = end;
  ++changes_;
}

}  // namespace quillbrook
