#include "output/display_file.h"

#include <optional>
#include <string>

#include "door/door.h"
#include "door/door_records.h"
#include "door/long_phase.h"
#include "output/door_printer.h"
#include "output/output_path.h"
#include "platform/files/text_line_reader.h"
#include "platform/system/program_end.h"
#include "records/share_mode.h"

namespace quillbrook {

namespace {

constexpr size_t kFileNameLimit = 79;

}  // namespace

std::optional<std::string> FindDisplayFile(FileSystem& files, std::string_view name) {
  std::string base(name.substr(0, kFileNameLimit));
  if (files.FileExists(base)) return base;
  // The extension comes on top of the 79 characters kept: "NEWS" tries NEWS.ANS, NEWS.ASC, then
  // NEWS.PCB.
  for (const char* extension : {".ANS", ".ASC", ".PCB"}) {
    if (files.FileExists(base + extension)) return base + extension;
  }
  return std::nullopt;
}

bool ShowDisplayFile(Door& door, std::string_view name, const NextPage& nextPage) {
  FileSystem& files = door.platform.files;
  std::optional<std::string> found = FindDisplayFile(files, name);
  if (!found) return false;
  std::unique_ptr<File> file = OpenSharedRead(door, *found);
  if (!file) return false;
  TextFile text(*file, LineEnds::kCarriageReturn, LongPhaseCheck(door));
  uint16_t pageLength = door.caller.pageLength;
  uint8_t pageCounter = 0;
  do {
    PrintLine(PrinterOf(door), text.NextLine());
    ++pageCounter;
    if (nextPage && pageCounter == static_cast<uint16_t>(pageLength - 1) && !text.AtEnd()) {
      if (!nextPage()) return true;
      pageCounter = 0;
    }
  } while (!text.AtEnd());
  if (!file->Close()) RaiseRunTimeError(file->LastError());
  return true;
}

std::unique_ptr<File> OpenSharedRead(Door& door, std::string_view dosName) {
  return OpenWithAttempts(door.platform.files, dosName, open_mode::kRead | open_mode::kDenyWrite,
                          kRecordFileAttempts);
}

}  // namespace quillbrook
