#include "output/macros.h"

#include <algorithm>

#include "output/colour_codes.h"
#include "output/formatting.h"
#include "output/macro_line.h"
#include "output/macro_values.h"

namespace quillbrook {

namespace {

void ExpandValues(const MacroSource& source, MacroLine& line, const ValueMacro& macro) {
  for (size_t at = line.FindWritten(macro.name, 0); at != MacroLine::npos;
       at = line.FindWritten(macro.name, at)) {
    line.Erase(at, macro.name.size());
    at = line.Insert(at, macro.value(source));
  }
}

// Where the name after "@RUNDOOR:" or "@PROMPTFILE:" ends: the name is its
// first character, whatever it is, and the characters up to the next "@" or
// the end of the line.
size_t NameEnd(const MacroLine& line, size_t nameAt) {
  if (nameAt >= line.Size()) return line.Size();
  size_t end = line.Text().find('@', nameAt + 1);
  return end == std::string::npos ? line.Size() : end;
}

// The macro, its name and the one character behind the name leave the line;
// an occurrence with any character from a value is text.
template <typename Action>
void ExpandNamed(MacroLine& line, std::string_view macro, Action action) {
  size_t at = line.FindWritten(macro, 0);
  while (at != MacroLine::npos) {
    size_t nameAt = at + macro.size();
    size_t nameEnd = NameEnd(line, nameAt);
    size_t length = std::min(nameEnd + 1, line.Size()) - at;
    if (!line.Written(at, length)) {
      at = line.FindWritten(macro, at + 1);
      continue;
    }
    std::string name = nameAt < nameEnd ? line.Text().substr(nameAt, nameEnd - nameAt) : "";
    line.Erase(at, length);
    action(name);
    at = line.FindWritten(macro, at);
  }
}

// "@POS:nn@": spaces up to column nn, so that the next character stands
// there. Pipe codes still in the line count three columns each.
void ExpandPositions(MacroLine& line) {
  constexpr std::string_view kMacro = "@POS:";
  constexpr size_t kOccurrenceLength = 8;
  size_t at = line.FindWritten(kMacro, 0);
  while (at != MacroLine::npos) {
    if (!line.Written(at, kOccurrenceLength)) {
      at = line.FindWritten(kMacro, at + 1);
      continue;
    }
    int column = TextToInt(line.Text().substr(at + kMacro.size(), 2));
    line.Erase(at, kOccurrenceLength);
    int length = static_cast<int>(VisibleLength(std::string_view(line.Text()).substr(0, at)));
    if (column > length) {
      at = line.Insert(at, CharRun(' ', static_cast<size_t>(column - length - 1)));
    }
    at = line.FindWritten(kMacro, at);
  }
}

}  // namespace

void ExpandMacros(const MacroSource& source, std::string& line, std::vector<bool> valueMarks) {
  MacroLine work(std::move(line), std::move(valueMarks));
  for (const ValueMacro& macro : ValueMacros()) ExpandValues(source, work, macro);
  MacroActions* actions = source.actions;
  ExpandNamed(work, "@RUNDOOR:", [&](const std::string& name) {
    if (actions) actions->RunListedDoor(name);
  });
  ExpandNamed(work, "@PROMPTFILE:", [&](const std::string& name) {
    if (actions) actions->ShowPromptFile(name);
  });
  ExpandPositions(work);
  line = std::move(work).Take();
}

}  // namespace quillbrook
