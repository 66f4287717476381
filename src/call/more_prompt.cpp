#include "call/more_prompt.h"

#include "door/door.h"
#include "input/wait_key.h"
#include "output/door_printer.h"
#include "output/display_file.h"
#include "output/output_path.h"
#include "platform/system/ascii.h"

namespace quillbrook {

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
uint8_t TakeIgnoredKeys(SerialLine* line, bool keyFromRemote, uint8_t key) {
  if (!line || !keyFromRemote) return key;
  for (int taken = 1; !AnswersMore(key) && taken < kIgnoredKeysPerPass && line->ByteWaiting(); ++taken) {
    key = ReceiveRemoteByte(*line);
  }
  return key;
}

}  // namespace

MoreAnswer AskMore(Door& door, LocalEscape localEscape) {
  PrintText(PrinterOf(door), "More? [Y/n] ");
  uint8_t key;
  bool escape = false;
  do {
    const uint8_t waited = WaitKey(door);
    key = TakeIgnoredKeys(CallerLine(door), door.flags.keyFromRemote, waited);
    escape = localEscape == LocalEscape::kAnswers && key == kEscape && !door.flags.keyFromRemote && !door.localKey.extended;
  } while (!AnswersMore(key) && !escape);
  PrintText(PrinterOf(door), "\x1b[2K\x1b[13D");
  if (escape) return MoreAnswer::kEscape;
  return AsciiUpper(key) == 'N' ? MoreAnswer::kStop : MoreAnswer::kGoOn;
}

bool ShowDisplayFileWithMore(Door& door, std::string_view name) {
  return ShowDisplayFile(door, name, [&door] { return AskMore(door, LocalEscape::kIgnored) != MoreAnswer::kStop; });
}

}  // namespace quillbrook
