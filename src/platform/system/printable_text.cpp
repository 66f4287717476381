/*
 * Hands the text on to SafeText unchanged, so its replacement rules hold here too.
 */
#include "platform/system/printable_text.h"

#include "platform/system/outside_text.h"

namespace quillbrook {

std::string PrintableText(std::string_view text) { return SafeText(text); }

}  // namespace quillbrook
