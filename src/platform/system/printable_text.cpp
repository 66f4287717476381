#include "platform/system/printable_text.h"

namespace quillbrook {

std::string PrintableText(std::string_view text) {
  std::string printable(text);
  for (char& c : printable) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return printable;
}

}  // namespace quillbrook
