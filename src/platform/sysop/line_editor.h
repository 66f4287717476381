#pragma once
// A one-line editor for a name the sysop types on the bar: printable
// characters up to the field's width, Backspace rubs out, Enter takes the
// text, Esc gives up.
#include <cstddef>
#include <cstdint>
#include <string>

namespace quillbrook {

enum class EditState { kEditing, kTaken, kCancelled };

class LineEditor {
 public:
  explicit LineEditor(size_t width) : width_(width) {}
  EditState Feed(uint8_t key);
  const std::string& Text() const { return text_; }

 private:
  size_t width_;
  std::string text_;
};

}  // namespace quillbrook
