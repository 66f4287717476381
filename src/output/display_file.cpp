#include "output/display_file.h"

#include <optional>
#include <string>

#include "door/door.h"
#include "door/share_mode.h"
#include "input/wait_key.h"
#include "output/output_path.h"
#include "platform/files/text_line_reader.h"
#include "platform/system/ascii.h"
#include "platform/system/program_end.h"

namespace quillbrook {

namespace {

constexpr size_t kFileNameLimit = 79;
constexpr uint8_t kEscape = 27;

}  // namespace

std::optional<std::string> FindDisplayFile(FileSystem& files, std::string_view name) {
  std::string base(name.substr(0, kFileNameLimit));
  if (files.FileExists(base)) return base;
  for (const char* extension : {".ANS", ".ASC", ".PCB"}) {
    if (files.FileExists(base + extension)) return base + extension;
  }
  return std::nullopt;
}

MoreAnswer AskMore(Door& door, bool localEscape) {
  PrintText(door, "More? [Y/n] ");
  uint8_t key;
  bool escape = false;
  do {
    key = AsciiUpper(WaitKey(door));
    escape = localEscape && key == kEscape && !door.flags.keyFromRemote && !door.localKey.extended;
  } while (key != '\r' && key != 'N' && key != 'Y' && !escape);
  PrintText(door, "\x1b[2K\x1b[13D");
  if (escape) return MoreAnswer::kEscape;
  return key == 'N' ? MoreAnswer::kStop : MoreAnswer::kGoOn;
}

bool ShowDisplayFile(Door& door, std::string_view name, bool withMore) {
  FileSystem& files = door.platform.files;
  std::optional<std::string> found = FindDisplayFile(files, name);
  if (!found) return false;
  std::unique_ptr<File> file = OpenSharedRead(door, *found);
  if (!file) return false;
  TextFile text(*file, LineEnds::kCarriageReturn, [&door] { EndOnPendingSignal(door); });
  uint16_t pageLength = door.drop.Word(drop_field::kPageLength);
  uint8_t pageCounter = 0;
  do {
    PrintLine(door, text.ReadLine());
    ++pageCounter;
    if (withMore && pageCounter == static_cast<uint16_t>(pageLength - 1) && !text.AtEnd()) {
      if (AskMore(door, false) == MoreAnswer::kStop) return true;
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
