#pragma once
// What the door writes on the local screen past the output path, and the
// screen's state that the door keeps: the cursor shape it set last and the
// screen as it found it.
#include <cstdint>
#include <string_view>

#include "platform/screen/local_console.h"
#include "platform/system/error_output.h"

namespace quillbrook {

// The local screen as the door found it, and the cursor shape it set last.
struct LocalScreen {
  char cursorShape = 'U';  // last visible shape set
  uint8_t savedTextAttribute = 0x07;
  uint8_t savedVideoMode = 3;
};

// For the local screen alone: bypasses the output path's passes and the
// caller's line.
void WriteLocalMessage(LocalConsole& local, std::string_view text);

// Sets the local cursor shape by letter: B block, H half block, U underline,
// N hidden; any other letter does nothing.
void SetLocalCursor(LocalConsole& local, LocalScreen& screen, char letter);
// Applies the last visible shape set again ("U" while none was set).
void RestoreLocalCursor(LocalConsole& local, LocalScreen& screen);

// One line for the sysop on standard error, "quillbrook: " in front: the
// cause of a fault that the local screen and the caller see only as the
// system's own text, or not at all.
void TellSysop(ErrorOutput& errors, std::string_view line);

}  // namespace quillbrook
