#pragma once
// The WorkLine while the macro pass works on it. Every character knows
// whether a value put it there, a macro's or one the line was printed with:
// a value is plain text, so no macro is ever found with any of its
// characters in one, whatever it holds ("@CLS@" in a caller's location).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrook {

class MacroLine {
 public:
  static constexpr size_t npos = std::string::npos;

  // valueMarks: one per character, true where a value put it; missing
  // marks count as written.
  explicit MacroLine(std::string text, std::vector<bool> valueMarks = {});

  const std::string& Text() const { return text_; }
  size_t Size() const { return text_.size(); }

  // The first occurrence of `name` at or after `from` whose characters all
  // come from the text as written, or npos.
  size_t FindWritten(std::string_view name, size_t from) const;
  // True when the `count` characters at `at` all come from the text as
  // written.
  bool Written(size_t at, size_t count) const;
  // Removes up to `count` characters at `at`; fewer at the end of the line.
  void Erase(size_t at, size_t count);
  // Inserts a value at `at` and gives the position right behind it. The line
  // never grows past the WorkLine limit: what lies behind it is cut off.
  size_t Insert(size_t at, std::string_view value);

  std::string Take() && { return std::move(text_); }

 private:
  void CutToLimit();

  std::string text_;
  std::vector<bool> inserted_;
};

}  // namespace quillbrook
