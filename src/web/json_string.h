#pragma once
// A text as a JSON string, quoted so that it is data wherever it lands.
#include <string>
#include <string_view>

namespace quillbrook {

// The UTF-8 text (made safe first: platform/system/outside_text.h) as a
// JSON string, quotes included. "<", ">" and "&" are written as \u escapes
// too, and so are the line separators U+2028 and U+2029, so that the JSON
// is harmless even inside HTML or a script.
void AppendJsonString(std::string& out, std::string_view utf8);

}  // namespace quillbrook
