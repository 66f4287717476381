#pragma once
// A text to print put together from the door's or the sysop's own words and
// values that come from the caller or the BBS records (the caller's name, a
// conference name, the home directory). The macro pass takes every value
// character as plain text, the same as what a macro inserts: a caller who
// registered as "@RUNDOOR:NEWS@" runs nothing. Colour codes in a value still
// colour it.
#include <string>
#include <string_view>
#include <vector>

namespace quillbrook {

class TextWithValues {
 public:
  TextWithValues() = default;
  explicit TextWithValues(std::string_view written) { Add(written); }

  TextWithValues& Add(std::string_view written) { return Append(written, false); }
  TextWithValues& AddValue(std::string_view value) { return Append(value, true); }

  const std::string& Text() const { return text_; }
  // One mark per character of Text(): true where a value put it.
  const std::vector<bool>& ValueMarks() const { return fromValue_; }

 private:
  TextWithValues& Append(std::string_view part, bool isValue) {
    text_ += part;
    fromValue_.insert(fromValue_.end(), part.size(), isValue);
    return *this;
  }

  std::string text_;
  std::vector<bool> fromValue_;
};

}  // namespace quillbrook
