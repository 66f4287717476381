#pragma once
// The local console's character writer: every byte the door prints reaches
// the local screen through here, ANSI sequences interpreted.
#include <cstdint>
#include <string_view>

#include "console/ansi_console_state.h"
#include "platform/screen/text_screen.h"

namespace quillbrook {

// Back to plain text with no sequence begun; attribute switches and the
// saved position stay.
void ResetAnsiParser(AnsiConsoleState& state);

void ConsoleWriteChar(AnsiConsoleState& state, TextScreen& screen, uint8_t byte);
void ConsoleWriteText(AnsiConsoleState& state, TextScreen& screen, std::string_view text);

}  // namespace quillbrook
