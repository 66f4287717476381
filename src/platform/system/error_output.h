#pragma once
// The door's standard error: what the sysop must learn even when nobody
// watches the local screen (a BBS that logs its doors' standard error, a
// caller on standard I/O, whose screen is not shown).
#include <string_view>

namespace quillbrook {

class ErrorOutput {
 public:
  virtual ~ErrorOutput() = default;
  // One line; the line end is added. What it holds from outside the door
  // (a name, a path, an environment value) may hold control characters:
  // the line shows them as stand-ins (outside_text.h).
  virtual void WriteLine(std::string_view line) = 0;
};

class NoErrorOutput : public ErrorOutput {
 public:
  void WriteLine(std::string_view) override {}
};

// The one a door gets when it is made without one (a test); it holds nothing.
ErrorOutput& NoErrors();

}  // namespace quillbrook
