/*
 * Edits a line together with a parallel list of marks, so that the macro pass can tell written
 * characters from inserted values. Text and marks must keep the same length: Erase and Insert
 * change the same range in both, and CutToLimit shortens both.
 */
#include "output/macro_line.h"

#include <algorithm>

#include "output/colour_codes.h"

namespace quillbrook {

MacroLine::MacroLine(std::string text, std::vector<bool> valueMarks)
    : text_(std::move(text)), inserted_(std::move(valueMarks)) {
  inserted_.resize(text_.size(), false);
  CutToLimit();
}

size_t MacroLine::FindWritten(std::string_view name, size_t from) const {
  // After a hit that touches a value the search moves on by one character, so an overlapping later
  // occurrence is still found.
  for (size_t at = text_.find(name, from); at != npos; at = text_.find(name, at + 1)) {
    if (Written(at, name.size())) return at;
  }
  return npos;
}

bool MacroLine::Written(size_t at, size_t count) const {
  // Both ends are clamped, so a range past the end of the line is judged by the characters that
  // exist.
  auto first = inserted_.begin() + static_cast<std::ptrdiff_t>(std::min(at, text_.size()));
  auto last = inserted_.begin() + static_cast<std::ptrdiff_t>(std::min(at + count, text_.size()));
  return std::none_of(first, last, [](bool inserted) { return inserted; });
}

void MacroLine::Erase(size_t at, size_t count) {
  if (at >= text_.size()) return;
  count = std::min(count, text_.size() - at);
  text_.erase(at, count);
  auto first = inserted_.begin() + static_cast<std::ptrdiff_t>(at);
  inserted_.erase(first, first + static_cast<std::ptrdiff_t>(count));
}

size_t MacroLine::Insert(size_t at, std::string_view value) {
  at = std::min(at, text_.size());
  text_.insert(at, value);
  inserted_.insert(inserted_.begin() + static_cast<std::ptrdiff_t>(at), value.size(), true);
  CutToLimit();
  // The cut may have taken part of the value itself, so the position is held within the line.
  return std::min(at + value.size(), text_.size());
}

void MacroLine::CutToLimit() {
  CutToWorkLine(text_);
  if (inserted_.size() > text_.size()) inserted_.resize(text_.size());
}

}  // namespace quillbrook
