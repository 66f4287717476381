#pragma once
// Small text helpers shared by the tests.
#include <fstream>
#include <sstream>
#include <string>

#include "support/std_regex.h"

namespace quillbrook::testing {

// The whole file as bytes; empty when it cannot be read.
inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// What a sysop reads of the door's local output: escape sequences gone,
// line ends as LF.
inline std::string ReadableOutput(const std::string& output) {
  std::string text = std::regex_replace(output, std::regex("\x1b\\[[0-9;?=]*[A-Za-z]"), "");
  return std::regex_replace(text, std::regex("\r\n"), "\n");
}

}  // namespace quillbrook::testing
