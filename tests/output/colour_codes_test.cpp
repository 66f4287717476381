/*
 * Tests the two colour notations in output text, @X with two hex digits and | with two decimal
 * digits, and the ANSI sequences that replace them. Expected values are built from a rule through
 * AnsiColour and also given as literal strings, so a slip in the rule does not hide one in the
 * code. Further tests cover how a line is scanned, what happens with ANSI off, the length limit of
 * a work line and the visible length. The expanding functions change their line in place; Pipes
 * and Ats wrap them to return the result.
 */
#include "output/colour_codes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>


namespace quillbrook {
namespace {

const std::string kEsc = "\x1b[";
// Four empty theme colours, for tests in which |51 to |54 play no part or must insert nothing.
const std::array<std::string, 4> kNoTheme{};

// The ANSI colour of a PC colour: the PC puts blue in bit 0 and red in bit 2,
// ANSI the other way round.
char AnsiColour(int pc) { return static_cast<char>('0' + (((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2))); }

// The 144 rows written out from the rule, key by key.
std::map<std::string, std::string> ExpectedAtTable() {
  const std::string hex = "0123456789ABCDEF";
  std::map<std::string, std::string> table;
  // Nine first digits times sixteen second digits give the 144 keys; the first picks the
  // background, the second the text colour.
  for (int h = 0; h <= 8; ++h) {
    for (int l = 0; l < 16; ++l) {
      const std::string key{static_cast<char>('0' + h), hex[l]};
      // The low three bits are the colour and bit 3 is brightness. For "1E" the second digit is
      // 14: colour 6 becomes ANSI 3 and the bright flag is 1, which gives 1;33;44.
      const std::string fg(1, AnsiColour(l & 7));
      const std::string bright = l >= 8 ? "1" : "0";
      std::string value;
      if (h == 0) {
        // No background is named for black, so a reset goes first to clear the one before.
        value = kEsc + "0m" + kEsc + bright + ";3" + fg + "m";
      } else if (h == 8) {
        // First digit 8 means blinking text. Brightness is dropped here, so "89" gives the same as
        // "81"; only "88" keeps it, as 1;30.
        value = (l == 8 ? kEsc + "1;30m" : kEsc + "0;3" + fg + "m") + kEsc + "5m";
      } else if (l == 15) {
        // Bright white names no text colour, just reset, bold and background: "1F" is 0;1;44.
        value = kEsc + "0;1;4" + AnsiColour(h) + "m";
      } else {
        value = kEsc + bright + ";3" + fg + ";4" + AnsiColour(h) + "m";
      }
      table[key] = value;
    }
  }
  return table;
}

TEST(AtColourTable, EveryKeyFollowsTheRule) {
  const auto expected = ExpectedAtTable();
  // Guards the loop below: two keys falling together, or a range cut short, would otherwise leave
  // rows untested without notice.
  ASSERT_EQ(expected.size(), 144u);
  for (const auto& [key, value] : expected) {
    EXPECT_EQ(AtColourValue(key[0], key[1]), value) << "@X" << key;
  }
}

TEST(AtColourTable, ListedRowsLiterally) {
  const std::map<std::string, std::string> rows = {
      {"00", "\x1b[0m\x1b[0;30m"}, {"07", "\x1b[0m\x1b[0;37m"}, {"09", "\x1b[0m\x1b[1;34m"},
      {"0F", "\x1b[0m\x1b[1;37m"}, {"10", "\x1b[0;30;44m"},     {"1E", "\x1b[1;33;44m"},
      {"4A", "\x1b[1;32;41m"},     {"71", "\x1b[0;34;47m"},     {"1F", "\x1b[0;1;44m"},
      {"2F", "\x1b[0;1;42m"},      {"3F", "\x1b[0;1;46m"},      {"4F", "\x1b[0;1;41m"},
      {"5F", "\x1b[0;1;45m"},      {"6F", "\x1b[0;1;43m"},      {"7F", "\x1b[0;1;47m"},
      {"80", "\x1b[0;30m\x1b[5m"}, {"81", "\x1b[0;34m\x1b[5m"}, {"89", "\x1b[0;34m\x1b[5m"},
      {"8F", "\x1b[0;37m\x1b[5m"}, {"88", "\x1b[1;30m\x1b[5m"},
  };
  for (const auto& [key, value] : rows) EXPECT_EQ(AtColourValue(key[0], key[1]), value) << "@X" << key;
}

// Without a row are first digits above 8, even with a valid second one, lower-case hex letters,
// and characters that are no hex digit.
TEST(AtColourTable, KeysWithoutARow) {
  for (const char* key : {"90", "95", "9F", "0f", "1a", "8e", "A0", "0G", " 0", "0 "}) {
    EXPECT_EQ(AtColourValue(key[0], key[1]), std::nullopt) << key;
  }
}

// The sequences come back without their closing "m", so a caller can add to them before ending
// them. From 128 up the blink code 5 takes the place of the reset 0: 143 is 128 + 15 and gives
// 5;1;37.
TEST(AnsiAttributes, ForegroundAndBackground) {
  EXPECT_EQ(AnsiForeground(7), "\x1b[0;37");
  EXPECT_EQ(AnsiForeground(9), "\x1b[0;1;34");
  EXPECT_EQ(AnsiForeground(14), "\x1b[0;1;33");
  EXPECT_EQ(AnsiForeground(128), "\x1b[5;30");
  EXPECT_EQ(AnsiForeground(143), "\x1b[5;1;37");
  for (int a = 0; a < 16; ++a) {
    const std::string bright = a >= 8 ? "1;" : "";
    const std::string colour = bright + "3" + AnsiColour(a & 7);
    EXPECT_EQ(AnsiForeground(static_cast<uint8_t>(a)), kEsc + "0;" + colour) << a;
    EXPECT_EQ(AnsiForeground(static_cast<uint8_t>(128 + a)), kEsc + "5;" + colour) << 128 + a;
  }
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(AnsiBackground(static_cast<uint8_t>(c)), kEsc + "4" + AnsiColour(c)) << c;
  }
}

TEST(AnsiAttributes, OutOfRangeValuesStayWithinTheDigits) {
  EXPECT_EQ(AnsiForeground(0x1E), AnsiForeground(14));   // background bits ignored
  EXPECT_EQ(AnsiForeground(0xFF), AnsiForeground(143));
  EXPECT_EQ(AnsiBackground(9), AnsiBackground(1));
}

// Takes the line by value, as the expansion overwrites it, so callers can pass literals.
std::string Pipes(std::string line, bool ansiOn, const std::array<std::string, 4>& theme = kNoTheme) {
  ExpandPipeCodes(line, ansiOn, theme);
  return line;
}

std::string Ats(std::string line, bool ansiOn) {
  ExpandAtCodes(line, ansiOn);
  return line;
}

// Runs through all codes with a first digit from 0 to 5. Numbers outside the listed ranges, such
// as 16 or 36, still count as codes and vanish. The letters around each code show that nothing
// beside it is eaten, and with ANSI off even a theme entry of plain text is left out.
TEST(PipeCodes, EveryValueFollowsTheTable) {
  const std::array<std::string, 4> theme = {"\x1b[0;36m", "\x1b[1;33;44m", "", "T4"};
  for (int n = 0; n <= 59; ++n) {
    const std::string code = {'|', static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
    std::string expected;
    if (n <= 7) expected = kEsc + "0;3" + AnsiColour(n) + "m";
    else if (n <= 15) expected = kEsc + "0;1;3" + AnsiColour(n - 8) + "m";
    else if (n >= 20 && n <= 27) expected = kEsc + "5;3" + AnsiColour(n - 20) + "m";
    else if (n >= 28 && n <= 35) expected = kEsc + "5;1;3" + AnsiColour(n - 28) + "m";
    else if (n >= 40 && n <= 47) expected = kEsc + "4" + AnsiColour(n - 40) + "m";
    else if (n >= 51 && n <= 54) expected = theme[n - 51];
    EXPECT_EQ(Pipes("a" + code + "b", true, theme), "a" + expected + "b") << code;
    EXPECT_EQ(Pipes("a" + code + "b", false, theme), "ab") << code;
  }
}

TEST(PipeCodes, ListedExamples) {
  EXPECT_EQ(Pipes("|07", true), "\x1b[0;37m");
  EXPECT_EQ(Pipes("|14", true), "\x1b[0;1;33m");
  EXPECT_EQ(Pipes("|20", true), "\x1b[5;30m");
  EXPECT_EQ(Pipes("|31", true), "\x1b[5;1;36m");
  EXPECT_EQ(Pipes("|41", true), "\x1b[44m");
}

// One scanning example for either notation; the name labels a failure.
struct ScanCase {
  const char* name;
  std::string in;
  bool ansiOn;
  std::string out;
};

// A code is a marker, a digit from 0 to 5 and one more digit; anything else stays as text. In
// "||07" the first marker has no digit behind it and is kept, and the scan goes on with the
// second.
TEST(PipeCodes, Scanning) {
  const ScanCase cases[] = {
      {"marker before a code", "||07", true, "|\x1b[0;37m"},
      {"one digit", "|7", true, "|7"},
      {"first digit above 5", "|60", true, "|60"},
      {"second character no digit", "|7x", true, "|7x"},
      {"cut short at the end", "ab|0", true, "ab|0"},
      {"marker alone", "|", true, "|"},
      {"back to back", "|07|41", true, "\x1b[0;37m\x1b[44m"},
      {"back to back, ansi off", "|07|41x", false, "x"},
      {"no replacement then a code", "|16|07", true, "\x1b[0;37m"},
      {"codes removed, other pipes kept", "a|b|19c|", false, "a|bc|"},
      {"at codes left alone", "@X07|07", false, "@X07"},
  };
  for (const auto& c : cases) EXPECT_EQ(Pipes(c.in, c.ansiOn), c.out) << c.name;
}

TEST(PipeCodes, EmptyThemeColourVanishes) {
  EXPECT_EQ(Pipes("x|51y", true), "xy");
}

// The inserted text itself looks like a code but must stay as it is: the scan goes on behind what
// it inserted.
TEST(PipeCodes, ThemeColourIsNotRescanned) {
  const std::array<std::string, 4> theme = {"|07", "", "", ""};
  EXPECT_EQ(Pipes("|51", true, theme), "|07");
}

// The shape of a code and its row in the table are separate questions. "@X1f" and "@X90" have the
// right shape but no row, so they are removed with nothing in their place. "@XA0" has a letter as
// first digit, so it is no code and stays.
TEST(AtCodes, Scanning) {
  const ScanCase cases[] = {
      {"upper X", "@X1F", true, "\x1b[0;1;44m"},
      {"lower x", "@x1F", true, "\x1b[0;1;44m"},
      {"lower-case hex vanishes", "a@X1fb", true, "ab"},
      {"no row vanishes", "a@X90b", true, "ab"},
      {"letter as first digit", "@XA0", true, "@XA0"},
      {"cut short at the end", "ab@X7", true, "ab@X7"},
      {"at alone", "@", true, "@"},
      {"other letter", "@Y07", true, "@Y07"},
      {"non-hex second digit", "@X0G", true, "@X0G"},
      {"back to back", "@X07@X0F", true, "\x1b[0m\x1b[0;37m\x1b[0m\x1b[1;37m"},
      {"back to back, ansi off", "@X07@X0F", false, ""},
      {"no row then a code", "@X9F@X07", true, "\x1b[0m\x1b[0;37m"},
      {"stray ats", "a@b@X07", true, "a@b\x1b[0m\x1b[0;37m"},
      {"double at", "@@X07", false, "@"},
      {"pipes left alone", "|07@X07", false, "|07"},
  };
  for (const auto& c : cases) EXPECT_EQ(Ats(c.in, c.ansiOn), c.out) << c.name;
}

TEST(ColourCodes, AnsiOffRemovesBothNotations) {
  std::string line = "Hi @X0Fthere|07!";
  ExpandPipeCodes(line, false, kNoTheme);
  ExpandAtCodes(line, false);
  EXPECT_EQ(line, "Hi there!");
}

TEST(WorkLineLimit, InsertionIsCutAtTheLimit) {
  const std::string seven = "\x1b[0m\x1b[0;37m";
  // The code ends exactly at the limit. Its replacement is 11 characters long, but only the 4
  // places of the code are free, so just the leading reset fits.
  std::string line = std::string(kWorkLineLimit - 4, 'a') + "@X07";
  ExpandAtCodes(line, true);
  EXPECT_EQ(line, std::string(kWorkLineLimit - 4, 'a') + seven.substr(0, 4));

  // Here 3 places are free for the 5 characters of the sequence, so its last two are lost.
  line = std::string(kWorkLineLimit - 3, 'a') + "|41";
  ExpandPipeCodes(line, true, kNoTheme);
  EXPECT_EQ(line, std::string(kWorkLineLimit - 3, 'a') + "\x1b[4");
}

TEST(WorkLineLimit, TextPushedPastTheLimitIsLostAndNotScanned) {
  // The first code's sequence pushes the line one character past the limit;
  // the cut leaves the start of the last code, which is no longer a code.
  const std::string seven = "\x1b[0m\x1b[0;37m";
  // With a limit of 1024 this is 1024 + 1 - 11 - 4 = 1010. The input has 4 + 1010 + 4 = 1018
  // characters and fits; after the first replacement it has 1025, one too many, and the last code
  // loses its final digit.
  const size_t atFill = kWorkLineLimit + 1 - seven.size() - 4;
  std::string line = "@X07" + std::string(atFill, 'b') + "@X0F";
  ExpandAtCodes(line, true);
  EXPECT_EQ(line, seven + std::string(atFill, 'b') + "@X0");
  EXPECT_EQ(line.size(), kWorkLineLimit);

  const std::string pipeSeven = "\x1b[0;37m";
  // The same sum with a 7-character sequence and a 3-character code: 1024 + 1 - 7 - 3 = 1015.
  const size_t pipeFill = kWorkLineLimit + 1 - pipeSeven.size() - 3;
  line = "|07" + std::string(pipeFill, 'b') + "|07";
  ExpandPipeCodes(line, true, kNoTheme);
  EXPECT_EQ(line, pipeSeven + std::string(pipeFill, 'b') + "|0");
}

TEST(WorkLineLimit, FullLineOfCodesWithAnsiOff) {
  std::string line;
  for (int i = 0; i < 256; ++i) line += "@X07";
  // Holds the limit to 256 * 4 = 1024 characters; with another limit the line would not be exactly
  // full.
  ASSERT_EQ(line.size(), kWorkLineLimit);
  ExpandAtCodes(line, false);
  EXPECT_EQ(line, "");
}

TEST(WorkLineLimit, OverlongInputIsCutFirst) {
  std::string line(2000, 'z');
  ExpandPipeCodes(line, true, kNoTheme);
  EXPECT_EQ(line.size(), kWorkLineLimit);
}

// Only @X codes count as invisible, including those without a row such as "@X90". Pipe codes and
// escape sequences count in full: "|07Hello" is 8, and a reset with CR LF is 4 + 2 = 6. A marker
// that starts no code counts too, so "a@@X07b" is 3.
TEST(VisibleLength, CountsEverythingButAtCodes) {
  const std::pair<std::string, size_t> cases[] = {
      {"@X07Hello@X90", 5},
      {"|07Hello", 8},
      {"", 0},
      {"@x0f", 0},
      {"@XA0", 4},
      {"@X7", 3},
      {"a@@X07b", 3},
      {"\x1b[0m\r\n", 6},
  };
  for (const auto& [text, length] : cases) EXPECT_EQ(VisibleLength(text), length) << text;
  const std::string full(kWorkLineLimit, 'x');
  EXPECT_EQ(VisibleLength(full), kWorkLineLimit);
}

}  // namespace
}  // namespace quillbrook
