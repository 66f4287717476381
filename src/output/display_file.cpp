#include "output/display_file.h"

#include <optional>
#include <string>

#include "door/door.h"
#include "door/share_mode.h"
#include "input/long_phase.h"
#include "input/wait_key.h"
#include "output/output_path.h"
#include "platform/files/text_line_reader.h"
#include "platform/system/ascii.h"
#include "platform/system/program_end.h"

namespace quillbrook {

namespace {

constexpr size_t kFileNameLimit = 79;

std::optional<std::string> FindDisplayFile(FileSystem& files, std::string_view name) {
  std::string base(name.substr(0, kFileNameLimit));
  if (files.FileExists(base)) return base;
  for (const char* extension : {".ANS", ".ASC", ".PCB"}) {
    if (files.FileExists(base + extension)) return base + extension;
  }
  return std::nullopt;
}

// True to go on, false when the caller answered N.
bool MorePrompt(Door& door) {
  PrintText(door, "More? [Y/n] ");
  uint8_t key;
  do {
    key = AsciiUpper(WaitKey(door));
  } while (key != '\r' && key != 'N' && key != 'Y');
  PrintText(door, "\x1b[2K\x1b[13D");
  return key != 'N';
}

}  // namespace

bool ShowDisplayFile(Door& door, std::string_view name, bool withMore) {
  FileSystem& files = door.platform.files;
  std::optional<std::string> found = FindDisplayFile(files, name);
  if (!found) return false;
  std::unique_ptr<File> file = OpenSharedRead(door, *found);
  if (!file) return false;
  TextFile text(*file, LineEnds::kCarriageReturn, LongPhaseCheck(door));
  uint16_t pageLength = door.drop.Word(drop_field::kPageLength);
  uint8_t pageCounter = 0;
  do {
    PrintLine(door, text.ReadLine());
    ++pageCounter;
    if (withMore && pageCounter == static_cast<uint16_t>(pageLength - 1) && !text.AtEnd()) {
      if (!MorePrompt(door)) return true;
      pageCounter = 0;
    }
  } while (!text.AtEnd());
  if (!file->Close()) RaiseRunTimeError(file->LastError());
  return true;
}

std::unique_ptr<File> OpenSharedRead(Door& door, std::string_view dosName) {
  SetShareMode(door, true, false);
  return OpenWithAttempts(door.platform.files, dosName, open_mode::kRead | open_mode::kDenyWrite,
                          kRecordFileAttempts);
}

}  // namespace quillbrook
