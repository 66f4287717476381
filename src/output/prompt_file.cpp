#include "output/prompt_file.h"

#include <string>
#include <vector>

#include "door/door.h"
#include "input/long_phase.h"
#include "input/wait_key.h"
#include "output/colour_codes.h"
#include "output/display_file.h"
#include "output/formatting.h"
#include "output/output_path.h"
#include "platform/files/text_line_reader.h"

namespace quillbrook {

namespace {

constexpr size_t kFileNameLimit = 79;
constexpr size_t kFrameLimit = 60;

struct Prompt {
  uint16_t delayMs = 0;
  std::vector<std::string> frames;
};

// Frames are shown as written: a macro in a frame stays text.
class MacrosOffWhileShown {
 public:
  explicit MacrosOffWhileShown(Door& door) : door_(door), were_(door.output.macrosOn) {
    door.output.macrosOn = false;
  }
  ~MacrosOffWhileShown() { door_.output.macrosOn = were_; }
  MacrosOffWhileShown(const MacrosOffWhileShown&) = delete;
  MacrosOffWhileShown& operator=(const MacrosOffWhileShown&) = delete;

 private:
  Door& door_;
  bool were_;
};

std::optional<Prompt> ReadPrompt(Door& door, File& file) {
  TextFile text(file, LineEnds::kCarriageReturn, LongPhaseCheck(door));
  std::optional<uint16_t> delay = PromptDelay(text.ReadLine());
  if (!delay) return std::nullopt;
  Prompt prompt{*delay, {}};
  // A file of its first line alone still has one frame, an empty one.
  do {
    prompt.frames.push_back(text.ReadLine());
  } while (!text.AtEnd() && prompt.frames.size() < kFrameLimit);
  return prompt;
}

// Each frame is drawn over the one before: the cursor goes back over it.
void ShowFrame(Door& door, const std::string& frame) {
  PrintText(door, frame);
  size_t width = VisibleLength(frame);
  // "\e[0D" would still move one column left and walk an empty frame over
  // the text before it.
  if (width > 0) PrintText(door, "\x1b[" + NumberText(static_cast<int32_t>(width), 0) + "D");
}

void Animate(Door& door, const Prompt& prompt) {
  size_t next = 0;
  do {
    ShowFrame(door, prompt.frames[next]);
    if (SerialLine* line = CallerLine(door)) line->SendPending();  // the frame shows for the whole delay
    door.platform.clock.SleepMs(prompt.delayMs);
    next = (next + 1) % prompt.frames.size();
  } while (!KeyOrByteWaiting(door));
}

}  // namespace

std::optional<uint16_t> PromptDelay(std::string_view firstLine) {
  size_t at = firstLine.find_first_not_of(" \t");
  if (at == std::string_view::npos) return std::nullopt;
  bool negative = firstLine[at] == '-';
  if (firstLine[at] == '-' || firstLine[at] == '+') ++at;
  uint32_t value = 0;
  size_t digits = 0;
  for (; at < firstLine.size() && firstLine[at] >= '0' && firstLine[at] <= '9'; ++at, ++digits) {
    value = (value * 10 + static_cast<uint32_t>(firstLine[at] - '0')) & 0xFFFF;
  }
  if (digits == 0) return std::nullopt;
  return static_cast<uint16_t>(negative ? 0x10000 - value : value);
}

void ShowPromptFile(Door& door, std::string_view name) {
  name = name.substr(0, kFileNameLimit);
  if (!door.platform.files.FileExists(name)) return;
  MacrosOffWhileShown macrosOff(door);
  std::unique_ptr<File> file = OpenSharedRead(door, name);
  if (!file) return;
  std::optional<Prompt> prompt = ReadPrompt(door, *file);
  file->Close();
  if (!prompt) return;
  Animate(door, *prompt);
  PrintText(door, "\x1b[0K@X07");
  FlushAllInput(door);
}

}  // namespace quillbrook
