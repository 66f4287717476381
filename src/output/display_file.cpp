#include "output/display_file.h"

#include <optional>
#include <string>

#include "door/door.h"
#include "door/long_phase.h"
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

namespace {

bool AnswersMore(uint8_t key) {
  key = AsciiUpper(key);
  return key == '\r' || key == 'N' || key == 'Y';
}

// The caller's keys that answer nothing one pass takes at most, as the key
// wait takes the caller's 0 bytes: a flood of them costs reads of the line
// rather than a whole wait for each, and the watches still run between.
constexpr int kIgnoredKeysPerPass = 5000;

// After an ignored key of the caller's, the bytes that wait on the line are
// taken in the same pass until one answers. They are taken as bytes, without
// the cursor-key decoding of WaitKey, which gives the same answer: the ESC it
// drops answers nothing, and no cursor key's final letter is an answer.
uint8_t TakeIgnoredKeys(Door& door, uint8_t key) {
  SerialLine* line = CallerLine(door);
  if (!line || !door.flags.keyFromRemote) return key;
  for (int taken = 1; !AnswersMore(key) && taken < kIgnoredKeysPerPass && line->ByteWaiting(); ++taken) {
    key = ReceiveRemoteByte(door);
  }
  return key;
}

}  // namespace

MoreAnswer AskMore(Door& door, bool localEscape) {
  PrintText(door, "More? [Y/n] ");
  uint8_t key;
  bool escape = false;
  do {
    key = TakeIgnoredKeys(door, WaitKey(door));
    escape = localEscape && key == kEscape && !door.flags.keyFromRemote && !door.localKey.extended;
  } while (!AnswersMore(key) && !escape);
  PrintText(door, "\x1b[2K\x1b[13D");
  if (escape) return MoreAnswer::kEscape;
  return AsciiUpper(key) == 'N' ? MoreAnswer::kStop : MoreAnswer::kGoOn;
}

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
