// The local console's ANSI interpreter over the in-memory text screen:
// whatever the bytes, the cursor stays inside the window and the window on
// the screen; and the text path, which takes a print's line whole and its
// runs of plain glyphs at once, leaves the screen, the teletype's bytes and
// the speaker as the same bytes do a byte at a time, however they are cut.
#include <string>

#include "console/ansi_console.h"
#include "fuzz_door.h"
#include "platform/screen/speaker.h"
#include "platform/screen/text_screen.h"

using namespace quillbrook;

namespace {

// Notes what the speaker and the teletype were asked, in order.
struct Heard : TeletypeListener, Speaker {
  void Teletype(std::string_view bytes) override { said += bytes; }
  void SoundOn(uint16_t hertz) override { said += "<on " + std::to_string(hertz) + ">"; }
  void SoundOff() override { said += "<off>"; }
  void DelayMs(uint32_t ms) override { said += "<wait " + std::to_string(ms) + ">"; }
  void Beep() override { said += "<beep>"; }
  std::string said;
};

struct Console {
  Console(int rows, int left, int top, int right, int bottom) : screen(heard, rows) {
    screen.SetWindow(left, top, right, bottom);  // refused when it does not fit
    screen.SetTeletypeListener(&heard);
  }
  Heard heard;
  TextScreen screen;
  AnsiConsoleState state;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  constexpr int kRowChoices[] = {25, 43, 50};
  const int rows = input.PickValueInArray(kRowChoices);
  int left = input.ConsumeIntegralInRange(1, 80), top = input.ConsumeIntegralInRange(1, 50);
  int right = input.ConsumeIntegralInRange(1, 80), bottom = input.ConsumeIntegralInRange(1, 50);
  const size_t firstPiece = input.ConsumeIntegralInRange<size_t>(1, 300);
  Console single(rows, left, top, right, bottom), whole(rows, left, top, right, bottom);
  const std::string bytes = input.ConsumeRemainingBytesAsString();
  for (char c : bytes) {
    ConsoleWriteChar(single.state, single.screen, static_cast<uint8_t>(c));
    FUZZ_CHECK(single.screen.CursorColumn() >= 1 && single.screen.CursorColumn() <= single.screen.WindowWidth());
    FUZZ_CHECK(single.screen.CursorRow() >= 1 && single.screen.CursorRow() <= single.screen.WindowHeight());
    FUZZ_CHECK(single.state.replayLength <= AnsiConsoleState::kReplayCapacity);
    FUZZ_CHECK(single.state.parameterCount >= 1 && single.state.parameterCount <= AnsiConsoleState::kMaxParameters);
  }
  FUZZ_CHECK(single.screen.WindowLeft() + single.screen.WindowWidth() - 1 <= TextScreen::kColumns);
  FUZZ_CHECK(single.screen.WindowTop() + single.screen.WindowHeight() - 1 <= single.screen.Rows());

  // The same bytes in pieces of changing length, as prints would bring them.
  std::string_view rest(bytes);
  for (size_t piece = firstPiece; !rest.empty(); piece = piece % 97 + piece / 3 + 1) {
    const std::string_view text = rest.substr(0, piece);
    ConsoleWriteText(whole.state, whole.screen, text);
    rest.remove_prefix(text.size());
  }
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      FUZZ_CHECK(whole.screen.At(column, row) == single.screen.At(column, row));
    }
  }
  FUZZ_CHECK(whole.screen.CursorScreenColumn() == single.screen.CursorScreenColumn());
  FUZZ_CHECK(whole.screen.CursorScreenRow() == single.screen.CursorScreenRow());
  FUZZ_CHECK(whole.screen.Attribute() == single.screen.Attribute());
  FUZZ_CHECK(whole.state.parserState == single.state.parserState);
  FUZZ_CHECK(whole.state.bold == single.state.bold && whole.state.blink == single.state.blink &&
             whole.state.reverse == single.state.reverse);
  FUZZ_CHECK(whole.heard.said == single.heard.said);
  return 0;
}
