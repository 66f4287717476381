#include "platform/screen/cp437_text.h"

#include "platform/screen/cp437.h"
#include "platform/system/outside_text.h"

namespace quillbrook {

std::string SafeCp437Text(std::string_view cp437) { return SafeTextFrom8Bit(cp437, Cp437ToUtf8); }

}  // namespace quillbrook
