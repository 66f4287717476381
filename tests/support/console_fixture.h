#pragma once
// A text screen and the interpreter's state, with a speaker that notes what
// it was asked, for feeding bytes and looking at cells.
#include <string>
#include <string_view>
#include <vector>

#include "console/ansi_console.h"
#include "platform/screen/text_screen.h"
#include "support/fake_speaker.h"

namespace quillbrook::console_test {

using testing::FakeSpeaker;

struct ConsoleFixture {
  FakeSpeaker speaker;
  TextScreen screen{speaker};
  AnsiConsoleState state;

  void Write(std::string_view bytes) { ConsoleWriteText(state, screen, bytes); }

  // The characters of a row of the screen, trailing blanks cut.
  std::string RowText(int row) const {
    std::string text;
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      text.push_back(static_cast<char>(screen.At(column, row).character));
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  // Every cell of rows 1-24 and of row 25 up to column 79 holds 'x' (the
  // last cell would scroll); the cursor goes back to 1,1.
  void FillWithX() {
    for (int row = 1; row <= 25; ++row) {
      screen.MoveTo(1, row);
      for (int column = 1; column <= (row == 25 ? 79 : 80); ++column) screen.WriteByte('x');
    }
    screen.MoveTo(1, 1);
  }
};

}  // namespace quillbrook::console_test
