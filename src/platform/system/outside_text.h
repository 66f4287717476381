#pragma once
// Text that came from outside the door (a file, the wire, the environment)
// made fit for a terminal or a log, where a control byte would act instead
// of show: a caller named ESC ] 2 ; ... BEL retitles the sysop's terminal,
// a lone 9Bh is a CSI to a terminal that takes 8-bit controls, a line end
// in a name cuts a log line in two. The result is UTF-8 without a single
// control character, each line one line:
//   - C0 controls (00h-1Fh) become their control pictures (U+2400-U+241F),
//     DEL (7Fh) U+2421, so the sysop sees what was there;
//   - C1 controls (U+0080-U+009F) and every byte that is not part of a
//     well-formed UTF-8 character (a stray 80h-BFh, an overlong form, a
//     surrogate, a character cut short) become U+FFFD;
//   - everything else stays as it is.
#include <cstdint>
#include <string>
#include <string_view>

namespace quillbrook {

// A text that should be UTF-8 (a host path, an environment value, a line
// of the system's own words around them).
std::string SafeText(std::string_view utf8);

// A text of an 8-bit character set (the PC's, in a record or on the wire),
// turned into UTF-8 through its table (the UTF-8 form of each byte's
// glyph); controls are shown as above, never as the table's glyphs for them.
std::string SafeTextFrom8Bit(std::string_view bytes, std::string_view (*toUtf8)(uint8_t));

}  // namespace quillbrook
