#include "call/prompt_file.h"

#include <algorithm>
#include <string>
#include <vector>

#include "door/carrier_watch.h"
#include "door/door.h"
#include "door/long_phase.h"
#include "input/wait_key.h"
#include "output/door_printer.h"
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
  explicit MacrosOffWhileShown(OutputSwitches& output) : output_(output), were_(output.macrosOn) {
    output.macrosOn = false;
  }
  ~MacrosOffWhileShown() { output_.macrosOn = were_; }
  MacrosOffWhileShown(const MacrosOffWhileShown&) = delete;
  MacrosOffWhileShown& operator=(const MacrosOffWhileShown&) = delete;

 private:
  OutputSwitches& output_;
  bool were_;
};

std::optional<Prompt> ReadPrompt(File& file, std::function<void()> check) {
  TextFile text(file, LineEnds::kCarriageReturn, std::move(check));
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
void ShowFrame(const Printer& print, const std::string& frame) {
  PrintText(print, frame);
  size_t width = VisibleLength(frame);
  // "\e[0D" would still move one column left and walk an empty frame over
  // the text before it.
  if (width > 0) PrintText(print, "\x1b[" + NumberText(static_cast<int32_t>(width), 0) + "D");
}

// One clock tick. A delay of 0 changes the frames once a tick, not back to
// back, which would take a whole core and flood the caller's line with
// frames no terminal shows.
constexpr uint32_t kShortestFrameMs = 55;

// The one blocking wait, on the local keyboard and the caller's line, until
// input comes, an ending signal arrives or ms have passed; the local screen
// and the line show the frame first. True when it ended at its own deadline.
bool WaitedTheFullTime(const KeySides& sides, int ms) {
  sides.local.Flush();
  Keyboard& keyboard = sides.keys.keyboard;
  SerialLine* line = sides.line;
  if (line) line->SendPending();
  WaitSet set;
  set.WakeWithin(ms);
  keyboard.AddToWait(set);
  if (line) line->AddToWait(set);
  // A line may ask to wake sooner (a modem's DCD is asked within a second).
  bool ownDeadline = set.timeoutMs == ms;
  sides.clock.Wait(set);
  keyboard.TakeReady(set);
  if (line) line->TakeReady(set);
  auto ready = [](const pollfd& fd) { return fd.revents != 0; };
  return ownDeadline && std::none_of(set.fds.begin(), set.fds.begin() + set.count, ready);
}

// The frame stays while the door sleeps: until its time is up (false) or a
// key or a byte from the caller waits (true). What else wakes the sleep (the
// line draining, a node monitor) sleeps on for the rest of the time. An
// ending signal or a caller gone ends the door, as at a print. The
// animation waits for a key, so the watches of a key wait run as in the
// wait loop, after the look for a key: a caller who walks away from it is
// warned and timed out, and the time limit ends the call.
bool KeyWhileShown(const KeySides& sides, const CarrierWatch& carrier, KeyWaitWatches& watches, uint32_t frameMs) {
  Clock& clock = sides.clock;
  const uint32_t shownAt = clock.Ticks();
  for (bool timeUp = false;;) {
    CarrierWatchStep(carrier);
    const bool key = KeyOrByteWaiting(sides.keys, sides.line);
    watches.Run();
    if (key) return true;
    if (timeUp) return false;
    uint64_t elapsedMs = uint64_t{clock.Ticks() - shownAt} * 10000 / 182;  // 18.2 ticks a second
    if (elapsedMs >= frameMs) return false;
    const int frameLeftMs = static_cast<int>(frameMs - elapsedMs);
    const int leftMs = std::min(frameLeftMs, watches.DeadlineMs());
    timeUp = WaitedTheFullTime(sides, leftMs) && leftMs == frameLeftMs;
  }
}

void Animate(Door& door, const Prompt& prompt) {
  uint32_t frameMs = prompt.delayMs > 0 ? prompt.delayMs : kShortestFrameMs;
  const Printer print = PrinterOf(door);
  KeyWaitWatches watches(print, door.timeWarningShown);
  for (size_t next = 0;; next = (next + 1) % prompt.frames.size()) {
    ShowFrame(print, prompt.frames[next]);
    if (KeyWhileShown(KeySidesOf(door), print.watch, watches, frameMs)) return;
  }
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
  MacrosOffWhileShown macrosOff(door.output);
  std::unique_ptr<File> file = OpenSharedRead(door, name);
  if (!file) return;
  std::optional<Prompt> prompt = ReadPrompt(*file, LongPhaseCheck(door));
  file->Close();
  if (!prompt) return;
  Animate(door, *prompt);
  PrintText(PrinterOf(door), "\x1b[0K@X07");
  FlushAllInput(LocalKeysOf(door), CallerLine(door));
}

}  // namespace quillbrook
