#pragma once
// The macros that act: the output path finds "@RUNDOOR:" and "@PROMPTFILE:"
// in a line and takes them out, and what they ask is done by the call's
// level above it, while the line is expanded, before it is printed.
#include <string_view>

namespace quillbrook {

class MacroActions {
 public:
  virtual ~MacroActions() = default;
  // Runs the door of the board's door list that has this name.
  virtual void RunListedDoor(std::string_view name) = 0;
  // Shows the animated prompt of this prompt file.
  virtual void ShowPromptFile(std::string_view name) = 0;
};

}  // namespace quillbrook
