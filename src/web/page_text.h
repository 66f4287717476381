#pragma once
// Text from a door made fit for the page and for JSON: valid UTF-8, no
// control characters, and quoted so that it is data wherever it lands.
#include <string>
#include <string_view>

namespace quillbrook {

// A text of the BBS's records (the caller's name, the board): CP437, each
// character from 80h up as its UTF-8 form.
std::string PageTextFromCp437(std::string_view text);
// A host path: UTF-8 as it stands, a byte that begins no UTF-8 character
// turned into "?".
std::string PageTextFromHost(std::string_view text);
// Either way C0 controls, DEL and C1 controls become "?".

// The text as a JSON string, quotes included. "<", ">" and "&" are written
// as \u escapes too, so that the JSON is harmless even inside HTML.
void AppendJsonString(std::string& out, std::string_view utf8);

}  // namespace quillbrook
