#pragma once
// The local screen as the console's rules make it of bytes taken one at a
// time, with no shortcut: the screen a door that printed those bytes must
// show, and the transcript its teletype must give.
#include <string>
#include <string_view>

#include "console/ansi_console.h"
#include "platform/screen/cp437.h"
#include "platform/screen/speaker.h"
#include "platform/screen/text_screen.h"

namespace quillbrook::testing {

class ReferenceScreen : private TeletypeListener {
 public:
  ReferenceScreen() { screen.SetTeletypeListener(this); }
  ReferenceScreen(const ReferenceScreen&) = delete;
  ReferenceScreen& operator=(const ReferenceScreen&) = delete;

  void Write(std::string_view bytes) {
    for (char c : bytes) ConsoleWriteChar(state, screen, static_cast<uint8_t>(c));
  }

  // The transcript of what was written: printable ASCII and the line ends
  // as they came, backspace and bell left out, every other byte the
  // teletype heard as its CP437 character.
  std::string Transcript() const {
    std::string transcript;
    for (char c : heard_) {
      const auto byte = static_cast<uint8_t>(c);
      if (byte == '\b' || byte == '\a') continue;
      if ((byte >= 0x20 && byte < 0x7F) || byte == '\r' || byte == '\n') {
        transcript += c;
      } else {
        transcript += Cp437ToUtf8(byte);
      }
    }
    return transcript;
  }

  SilentSpeaker speaker;
  TextScreen screen{speaker};
  AnsiConsoleState state;

 private:
  void Teletype(std::string_view bytes) override { heard_ += bytes; }
  std::string heard_;
};

}  // namespace quillbrook::testing
