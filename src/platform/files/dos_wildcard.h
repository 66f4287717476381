#pragma once
// The wildcard rules of a DOS directory search; names compare as
// EqualsIgnoringCase (platform/system/ascii.h) does.
#include <string_view>

namespace quillbrook {

bool HasWildcard(std::string_view name);

// Matches one directory entry name against a pattern the way a DOS search
// does, with the 8.3 rules carried over to names of any length:
// - Name and pattern are split at their last dot into a base and an
//   extension (no dot: an empty extension), and each half is matched alone.
// - '?' matches any one character, or nothing once the name's half has run
//   out ("FO?.TXT" finds FO.TXT, as a blank-padded DOS field would).
// - '*' matches the rest of its half; what follows it in that half is
//   ignored ("A*B.TXT" is "A*.TXT").
// - "*.*" therefore matches every name, a name without extension included,
//   while a pattern without a dot ("FOO*", "*") matches only names without
//   an extension, and "FOO." is the name FOO.
// Letters a to z compare without regard to case.
bool DosWildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace quillbrook
