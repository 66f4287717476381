#pragma once
// Text from outside (an argument, a file, the environment) as a tool may
// print it on a terminal: the door's one filter of outside text
// (outside_text.h), so that no control character of it can move the cursor
// or start an escape sequence.
#include <string>
#include <string_view>

namespace quillbrook {

std::string PrintableText(std::string_view text);

}  // namespace quillbrook
