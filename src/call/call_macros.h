#pragma once
// The macros that act, as a call does them: "@RUNDOOR:" runs a door of the
// board's list with the caller's line handed over, "@PROMPTFILE:" shows an
// animated prompt until a key comes.
#include <string_view>

#include "door/macro_actions.h"

namespace quillbrook {

struct Door;

class CallMacroActions : public MacroActions {
 public:
  explicit CallMacroActions(Door& door) : door_(door) {}
  void RunListedDoor(std::string_view name) override;
  void ShowPromptFile(std::string_view name) override;

 private:
  Door& door_;
};

}  // namespace quillbrook
