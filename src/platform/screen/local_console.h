#pragma once
// The sysop's local screen as the rest of the door sees it.
#include <cstdint>
#include <string_view>

#include "platform/system/wait_set.h"

namespace quillbrook {

class LocalConsole {
 public:
  virtual ~LocalConsole() = default;
  // ConsoleWriteChar: one byte of what the caller is sent, ANSI interpreted.
  virtual void WriteChar(uint8_t byte) = 0;
  // WriteChar of every byte of a print's line, in one call.
  virtual void WriteText(std::string_view text) {
    for (char c : text) WriteChar(static_cast<uint8_t>(c));
  }
  // Messages for the local screen alone (start-up errors, the switch list,
  // the lost-carrier line): plain text, CR LF kept, no interpretation.
  virtual void WritePlain(std::string_view text) = 0;
  // The cursor in the window, 1-based; a move outside the window does nothing.
  virtual int CursorColumn() = 0;
  virtual int CursorRow() = 0;
  virtual void MoveCursor(int column, int row) = 0;
  // Video BIOS cursor type: start and end scan line (start 0x20 hides it).
  virtual void SetCursorType(uint8_t start, uint8_t end) = 0;
  // -D: write every byte out at once instead of in batches.
  virtual void SetDirectScreen(bool on) = 0;
  // Show what is pending: before every wait and at the end.
  virtual void Flush() = 0;
  // Put the sysop's terminal back as it was found. Nothing more is shown
  // until Resume, which takes the terminal over again and redraws the whole
  // screen (around a program that ran on the sysop's terminal).
  virtual void Restore() = 0;
  virtual void Resume() {}
  // Output held back for a standard output that took no more (a pipe
  // nobody reads for a while): whether there is any, and taking part in
  // every wait so that it goes out as soon as there is room.
  virtual bool HoldsOutput() const { return false; }
  virtual void AddToWait(WaitSet&) {}
  virtual void TakeReady(const WaitSet&) {}
  // The end of the run: Restore, and what is still held is given up.
  virtual void Close() { Restore(); }
  // The screen's current text attribute and video mode, remembered at start
  // and put back at the end (mode 3 is 80-column colour text, 7 monochrome).
  virtual uint8_t TextAttribute() { return 0x07; }
  virtual void SetTextAttribute(uint8_t) {}
  virtual uint8_t VideoMode() { return 3; }
  virtual void SetVideoMode(uint8_t) {}
};

}  // namespace quillbrook
