/*
 * Compares an entry name with a DOS pattern by cutting both at the last dot and walking each pair
 * of halves in step.
 */
#include "platform/files/dos_wildcard.h"

#include "platform/system/ascii.h"

namespace quillbrook {

namespace {

struct NameHalves {
  std::string_view base;
  std::string_view extension;
};

NameHalves SplitAtLastDot(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

bool HalfMatches(std::string_view pattern, std::string_view half) {
  size_t i = 0;
  for (; i < pattern.size(); ++i) {
    char p = pattern[i];
    // Tested before the length check, so "FOO*" also finds FOO, whose base is used up at i = 3.
    if (p == '*') return true;
    if (i >= half.size()) {
      // Past the end of the name only '?' (a blank position) may follow.
      if (p != '?') return false;
      continue;
    }
    if (p != '?' && AsciiUpper(p) != AsciiUpper(half[i])) return false;
  }
  // Leftover characters are a mismatch: "FO" against "FOO" stops at i = 2 with one still
  // uncovered.
  return i >= half.size();
}

}  // namespace

bool HasWildcard(std::string_view name) {
  for (char c : name) {
    if (c == '*' || c == '?') return true;
  }
  return false;
}

bool DosWildcardMatch(std::string_view pattern, std::string_view name) {
  NameHalves wanted = SplitAtLastDot(pattern);
  NameHalves entry = SplitAtLastDot(name);
  return HalfMatches(wanted.base, entry.base) && HalfMatches(wanted.extension, entry.extension);
}

}  // namespace quillbrook
