/*
 * Applies one key at a time to the text and reports whether editing goes on, ends or is given up.
 */
#include "sysop/line_editor.h"

#include "platform/system/ascii.h"
#include "sysop/sysop_keys.h"

namespace quillbrook {

EditState LineEditor::Feed(uint8_t key, bool extended) {
  // Must come before the switch: Up arrives as 200 and would otherwise be typed as a character.
  if (extended) return EditState::kEditing;
  switch (key) {
    case key_code::kEnter: return EditState::kTaken;
    case kEscape: return EditState::kCancelled;
    case key_code::kBackspace:
    case key_code::kDelete:
      if (!text_.empty()) text_.pop_back();
      return EditState::kEditing;
    default:
      if (key >= 32 && text_.size() < width_) text_ += static_cast<char>(key);
      return EditState::kEditing;
  }
}

}  // namespace quillbrook
