#pragma once
// The value macros: a word in a sysop text that stands for the caller's or
// the board's data. They are handled in the order of this table.
#include <span>
#include <string>
#include <string_view>

namespace quillbrook {

struct Door;

struct ValueMacro {
  std::string_view name;           // matched exactly, capitals and all
  std::string (*value)(Door& door);  // read anew for each occurrence
};

// "@CLREOL@" to "@CLS@", the 37 macros before the three action macros.
std::span<const ValueMacro> ValueMacros();

}  // namespace quillbrook
