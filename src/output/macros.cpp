#include "output/macros.h"

#include "output/colour_codes.h"
#include "output/formatting.h"
#include "output/macro_line.h"
#include "output/macro_values.h"
#include "output/prompt_file.h"
#include "output/run_door.h"

namespace quillbrook {

namespace {

void ExpandValues(Door& door, MacroLine& line, const ValueMacro& macro) {
  for (size_t at = line.FindWritten(macro.name, 0); at != MacroLine::npos;
       at = line.FindWritten(macro.name, at)) {
    line.Erase(at, macro.name.size());
    at = line.Insert(at, macro.value(door));
  }
}

// The name after "@RUNDOOR:" or "@PROMPTFILE:": its first character,
// whatever it is, and the characters up to the next "@" or the end of the
// line. The name and the one character behind it leave the line.
std::string TakeName(MacroLine& line, size_t at) {
  if (at >= line.Size()) return {};
  size_t end = line.Text().find('@', at + 1);
  if (end == std::string::npos) end = line.Size();
  std::string name = line.Text().substr(at, end - at);
  line.Erase(at, name.size() + 1);
  return name;
}

template <typename Action>
void ExpandNamed(MacroLine& line, std::string_view macro, Action action) {
  for (size_t at = line.FindWritten(macro, 0); at != MacroLine::npos;
       at = line.FindWritten(macro, at)) {
    line.Erase(at, macro.size());
    action(TakeName(line, at));
  }
}

// "@POS:nn@": spaces up to column nn, so that the next character stands
// there. Pipe codes still in the line count three columns each.
void ExpandPositions(MacroLine& line) {
  constexpr std::string_view kMacro = "@POS:";
  constexpr size_t kOccurrenceLength = 8;
  for (size_t at = line.FindWritten(kMacro, 0); at != MacroLine::npos;
       at = line.FindWritten(kMacro, at)) {
    int column = TextToInt(line.Text().substr(at + kMacro.size(), 2));
    line.Erase(at, kOccurrenceLength);
    int length = static_cast<int>(VisibleLength(std::string_view(line.Text()).substr(0, at)));
    if (column > length) {
      at = line.Insert(at, CharRun(' ', static_cast<size_t>(column - length - 1)));
    }
  }
}

}  // namespace

void ExpandMacros(Door& door, std::string& line) {
  MacroLine work(std::move(line));
  for (const ValueMacro& macro : ValueMacros()) ExpandValues(door, work, macro);
  ExpandNamed(work, "@RUNDOOR:", [&](const std::string& name) { RunListedDoor(door, name); });
  ExpandNamed(work, "@PROMPTFILE:", [&](const std::string& name) { ShowPromptFile(door, name); });
  ExpandPositions(work);
  line = std::move(work).Take();
}

}  // namespace quillbrook
