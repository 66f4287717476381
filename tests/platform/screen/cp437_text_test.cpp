/*
 * Checks the conversion of CP437 bytes to UTF-8, first against exact expected strings and then for
 * each of the 256 byte values alone, whose output must hold no control.
 */
#include "platform/screen/cp437_text.h"

#include <gtest/gtest.h>

#include "support/control_free.h"

namespace quillbrook {
namespace {

using namespace std::string_literals;

TEST(SafeCp437Text, TurnsCp437IntoUtf8AndShowsItsControls) {
  struct Case {
    const char* name;
    // A literal is split where a hex digit follows a hex escape, since \x9B2J would take the 2
    // into the escape. The s suffix keeps what follows a NUL.
    std::string in, out;
  } cases[] = {
      {"a plain name", "ADA BYRON", "ADA BYRON"},
      {"e acute and u umlaut", "REN\x82 M\x81LLER", "REN\xC3\xA9 M\xC3\xBCLLER"},
      {"9Bh is a cent sign, no CSI", "\x9B" "2J", "\xC2\xA2" "2J"},
      {"a line of the box", "\xC4\xC4", "\xE2\x94\x80\xE2\x94\x80"},
      {"ESC and BEL as pictures, not the PC's arrows", "\x1b]2;X\x07", "\xE2\x90\x9B]2;X\xE2\x90\x87"},
      {"NUL, CR and DEL", "a\0b\rc\x7F"s, "a\xE2\x90\x80" "b\xE2\x90\x8D" "c\xE2\x90\xA1"},
  };
  for (const Case& c : cases) EXPECT_EQ(SafeCp437Text(c.in), c.out) << c.name;
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(testing::ControlsIn(SafeCp437Text(std::string(1, static_cast<char>(byte)))), "") << byte;
  }
}

}  // namespace
}  // namespace quillbrook
