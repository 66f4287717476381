// The local console's ANSI interpreter over the in-memory text screen:
// whatever the bytes, the cursor stays inside the window and the window on
// the screen.
#include "console/ansi_console.h"
#include "fuzz_door.h"
#include "platform/screen/speaker.h"
#include "platform/screen/text_screen.h"

using namespace quillbrook;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  SilentSpeaker speaker;
  constexpr int kRowChoices[] = {25, 43, 50};
  TextScreen screen(speaker, input.PickValueInArray(kRowChoices));
  int left = input.ConsumeIntegralInRange(1, 80), top = input.ConsumeIntegralInRange(1, 50);
  int right = input.ConsumeIntegralInRange(1, 80), bottom = input.ConsumeIntegralInRange(1, 50);
  screen.SetWindow(left, top, right, bottom);  // refused when it does not fit
  AnsiConsoleState state;
  std::vector<uint8_t> bytes = input.ConsumeRemainingBytes<uint8_t>();
  for (uint8_t byte : bytes) {
    ConsoleWriteChar(state, screen, byte);
    FUZZ_CHECK(screen.CursorColumn() >= 1 && screen.CursorColumn() <= screen.WindowWidth());
    FUZZ_CHECK(screen.CursorRow() >= 1 && screen.CursorRow() <= screen.WindowHeight());
    FUZZ_CHECK(state.replayLength <= AnsiConsoleState::kReplayCapacity);
    FUZZ_CHECK(state.parameterCount >= 1 && state.parameterCount <= AnsiConsoleState::kMaxParameters);
  }
  FUZZ_CHECK(screen.WindowLeft() + screen.WindowWidth() - 1 <= TextScreen::kColumns);
  FUZZ_CHECK(screen.WindowTop() + screen.WindowHeight() - 1 <= screen.Rows());
  return 0;
}
