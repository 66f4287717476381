/*
 * Pins down how text from outside is made fit to show on a terminal. A table gives the exact
 * output for controls, malformed UTF-8 and text that must pass unchanged. A sweep over single
 * bytes and pairs then checks the general rule, where writing out each result would be
 * impractical.
 */
#include "platform/system/outside_text.h"

#include <gtest/gtest.h>

#include "support/control_free.h"

namespace quillbrook {
namespace {

using namespace std::string_literals;

constexpr const char* kEsc = "\xE2\x90\x9B";  // U+241B, ESC's picture
constexpr const char* kBel = "\xE2\x90\x87";
// Replaces each byte of a malformed sequence, so the three bytes E0 82 9B give three of these. A
// well-formed C1 control such as C2 9B gives one for its two bytes.
constexpr const char* kBad = "\xEF\xBF\xBD";  // U+FFFD

TEST(SafeText, ShowsControlsAndBrokenUtf8AsStandIns) {
  struct Case {
    const char* name;
    // Two const char pointers can't be added, so the expected values put an s literal, at times an
    // empty one, into the sum to make it a std::string.
    std::string in, out;
  } cases[] = {
      {"plain text", "node 1 of Anna's BBS (/srv/bbs)", "node 1 of Anna's BBS (/srv/bbs)"},
      {"a title change and a clear", "PWN\x1b]2;X\x07\x1b[2J", "PWN"s + kEsc + "]2;X" + kBel + kEsc + "[2J"},
      {"line ends, a tab and NUL", "a\r\nb\tc\0d"s, "a\xE2\x90\x8D\xE2\x90\x8A" "b\xE2\x90\x89" "c\xE2\x90\x80" "d"},
      {"DEL", "a\x7F", "a\xE2\x90\xA1"},
      {"a C1 CSI as UTF-8", "\xC2\x9B" "2J", kBad + "2J"s},
      {"the last C1 and the first after", "\xC2\x9F\xC2\xA0", kBad + "\xC2\xA0"s},
      {"a raw CSI byte", "\x9B" "2J", kBad + "2J"s},
      {"accents, boxes and beyond", "\xC3\xA9\xE2\x94\x80\xF0\x9F\x99\x82", "\xC3\xA9\xE2\x94\x80\xF0\x9F\x99\x82"},
      {"an overlong ESC", "\xC0\x9B", kBad + ""s + kBad},
      {"an overlong three-byte CSI", "\xE0\x82\x9B", kBad + ""s + kBad + kBad},
      {"a surrogate", "\xED\xA0\x80", kBad + ""s + kBad + kBad},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", kBad + ""s + kBad + kBad + kBad},
      {"a character cut short before ASCII", "\xE2\x94" "a", kBad + ""s + kBad + "a"},
      {"a character cut short at the end", "a\xF0\x9F\x99", "a"s + kBad + kBad + kBad},
      {"Latin-1 bytes", "M\xFCller", "M"s + kBad + "ller"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SafeText(c.in), c.out) << c.name;
  }
}

// Whatever comes in, nothing a terminal acts on comes out, and printable
// ASCII stays as it is: every byte alone and every pair of bytes.
TEST(SafeText, LetsNoControlThroughForAnyByteOrPairOfBytes) {
  for (int first = 0; first < 256; ++first) {
    // The -1 stands for no second byte, which tests the first one alone.
    for (int second = -1; second < 256; ++second) {
      std::string in(1, static_cast<char>(first));
      if (second >= 0) in += static_cast<char>(second);
      const std::string out = SafeText(in);
      ASSERT_EQ(testing::ControlsIn(out), "") << first << " " << second;
      // A missing second byte counts as printable, so a lone printable byte is also compared with
      // its output.
      const auto printable = [](int byte) { return byte < 0 || (byte >= 0x20 && byte < 0x7F); };
      if (printable(first) && printable(second)) {
        ASSERT_EQ(out, in);
      }
    }
  }
}

}  // namespace
}  // namespace quillbrook
