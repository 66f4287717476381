#pragma once
#include "platform/screen/text_screen.h"

namespace quillbrook {

// The two-tone bell of a bell byte in the text: 400 Hz for 150 ms, then
// 300 Hz for 100 ms.
void ConsoleBell(TextScreen& screen);

}  // namespace quillbrook
