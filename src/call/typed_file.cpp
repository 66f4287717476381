/*
 * Prints a display file to the caller line by line, until its end, a stop at the More prompt, Esc
 * on the local keyboard or a failed read. A signal found pending while the reader works ends the
 * door through the callback given to it.
 */
#include "call/typed_file.h"

#include <memory>
#include <optional>
#include <string>

#include "call/more_prompt.h"
#include "door/carrier_watch.h"
#include "door/door.h"
#include "input/wait_key.h"
#include "output/door_printer.h"
#include "output/display_file.h"
#include "output/output_path.h"
#include "platform/files/text_line_reader.h"

namespace quillbrook {

namespace {

// Lines a page shows before its prompt; 0 for no prompt.
uint32_t LinesPerPage(uint16_t pageLength) {
  // A page length of 24 gives 23 lines, leaving one for the prompt; 1 gives 1.
  if (pageLength == 0) return 0;
  return pageLength > 1 ? pageLength - 1u : 1u;
}

}  // namespace

TypedFile TypeFileToCaller(Door& door, std::string_view name) {
  std::optional<std::string> found = FindDisplayFile(door.platform.files, name);
  if (!found) return TypedFile::kNotFound;
  std::unique_ptr<File> file = OpenSharedRead(door, *found);
  if (!file) return TypedFile::kNotFound;
  TextFile text(*file, LineEnds::kCarriageReturn, [&door] { EndOnPendingSignal(EndingOf(door)); });
  text.EndAtReadFailure();
  if (text.AtEnd() && text.ReadFailed()) return TypedFile::kUnreadable;
  const uint32_t linesPerPage = LinesPerPage(door.caller.pageLength);
  uint32_t onPage = 0;
  do {
    PrintLine(PrinterOf(door), text.NextLine());
    if (LocalEscapeTyped(LocalKeysOf(door))) return TypedFile::kStopped;
    // Text that ends just at the foot of a page gets no prompt.
    if (linesPerPage > 0 && ++onPage == linesPerPage && !text.AtEnd()) {
      switch (AskMore(door, LocalEscape::kAnswers)) {
        case MoreAnswer::kGoOn: break;
        case MoreAnswer::kStop: return TypedFile::kShown;
        case MoreAnswer::kEscape: return TypedFile::kStopped;
      }
      onPage = 0;
    }
  } while (!text.AtEnd());
  // A failed read also ends the loop, so AtEnd alone does not tell a full showing from a cut one.
  return text.ReadFailed() ? TypedFile::kReadFailed : TypedFile::kShown;
}

}  // namespace quillbrook
