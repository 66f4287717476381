#pragma once
// Small text helpers shared by the tests.
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "support/std_regex.h"

namespace quillbrook::testing {

// The whole file as bytes; empty when it cannot be read.
inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// "line N" and CR LF for each N from first to last: a text whose lines can
// all be told apart.
inline std::string NumberedLines(int first, int last) {
  std::string text;
  for (int n = first; n <= last; ++n) text += "line " + std::to_string(n) + "\r\n";
  return text;
}

// How many times part stands in text, overlapping ones counted.
inline size_t CountOf(const std::string& text, std::string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// What a sysop reads of the door's local output: escape sequences gone,
// line ends as LF.
inline std::string ReadableOutput(const std::string& output) {
  std::string text = std::regex_replace(output, std::regex("\x1b\\[[0-9;?=]*[A-Za-z]"), "");
  return std::regex_replace(text, std::regex("\r\n"), "\n");
}

}  // namespace quillbrook::testing
