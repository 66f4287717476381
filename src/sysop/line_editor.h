#pragma once
// A one-line editor for a name the sysop types on the bar: typed printable
// characters (CP437 from 80h up too) up to the field's width, Backspace rubs
// out, Enter takes the text, Esc gives up. Extended keys change nothing.
#include <cstddef>
#include <cstdint>
#include <string>

namespace quillbrook {

enum class EditState { kEditing, kTaken, kCancelled };

class LineEditor {
 public:
  explicit LineEditor(size_t width) : width_(width) {}
  EditState Feed(uint8_t key, bool extended);
  const std::string& Text() const { return text_; }

 private:
  size_t width_;
  std::string text_;
};

}  // namespace quillbrook
