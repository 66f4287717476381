#pragma once
// The value macros: a word in a sysop text that stands for the caller's or
// the board's data. They are handled in the order of this table.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "door/door_flags.h"
#include "door/macro_actions.h"
#include "platform/system/clock.h"
#include "records/board.h"
#include "records/caller.h"

namespace quillbrook {

// What the macros read, and what the action macros do.
struct MacroSource {
  const Caller& caller;
  const Board& board;
  const CallTime& callTime;
  Clock& clock;
  // The name of a conference, as the conference file gives it; the entry
  // read is the run's conference read last.
  std::function<std::string(uint8_t number)> conferenceName;
  // What "@RUNDOOR:" and "@PROMPTFILE:" do; without them the two are taken
  // out of the line and do nothing.
  MacroActions* actions = nullptr;
};

struct ValueMacro {
  std::string_view name;                            // matched exactly, capitals and all
  std::string (*value)(const MacroSource& source);  // read anew for each occurrence
};

// "@CLREOL@" to "@CLS@", the 37 macros before the three action macros.
std::span<const ValueMacro> ValueMacros();

}  // namespace quillbrook
