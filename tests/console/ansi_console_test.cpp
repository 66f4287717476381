/*
 * Feeds byte strings to the console's ANSI interpreter and checks the text screen that results:
 * cells, attribute, cursor and speaker calls. The bytes go in through the fixture's Write, and the
 * results are read back from its screen, state and speaker. Most tests are tables whose loop
 * builds a new fixture for each row, because the attribute, the saved position and a half-read
 * sequence outlive a write and would leak into the next case. The later tests keep one fixture
 * over several writes where that carried state is the point.
 */
#include "console/ansi_console.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/console_fixture.h"

namespace quillbrook {
namespace {

using console_test::ConsoleFixture;

// Positions here are column first, while the H and f sequences carry the row first: ESC[5;10H must
// end at column 10, row 5.
struct MoveCase {
  const char* bytes;
  int startColumn, startRow;
  int column, row;
};

// Up and left stop at the edge, so 99 left from column 20 gives column 1. Down and right are
// dropped whole when they would leave the window: 60 right from column 20 reaches 80, but 61
// leaves the cursor at 20. A zero or missing count moves by one.
TEST(ConsoleWriteChar, CursorMovesAndSavedPosition) {
  const MoveCase cases[] = {
      {"\x1b[5;10H", 1, 1, 10, 5},
      {"\x1b[H", 20, 10, 1, 1},
      {"\x1b[0;0H", 20, 10, 1, 1},
      {"\x1b[;7H", 20, 10, 7, 1},
      {"\x1b[12;34f", 1, 1, 34, 12},
      {"\x1b[99D", 20, 10, 1, 10},
      {"\x1b[0A", 20, 10, 20, 9},
      {"\x1b[A", 20, 10, 20, 9},
      {"\x1b[3B", 20, 10, 20, 13},
      {"\x1b[5B", 20, 25, 20, 25},        // past the bottom: stays
      {"\x1b[61C", 20, 10, 20, 10},       // past the right edge: stays
      {"\x1b[60C", 20, 10, 80, 10},
      {"\x1b[26;1H", 20, 10, 20, 10},     // a target outside the window: ignored
      {"\x1b[99999;99999H", 20, 10, 20, 10},
      {"\x1b[40000A", 20, 10, 20, 1},     // above 32767: still a large count
      {"\x1b[40000D", 20, 10, 1, 10},
      {"\x1b[u", 20, 10, 1, 1},           // nothing saved yet: column 1, row 1
      {"\x1b[s\x1b[20;70Habc\x1b[u", 5, 6, 5, 6},
      {"\x1b[?7h\x1b[=3l", 20, 10, 20, 10},
  };
  for (const MoveCase& c : cases) {
    ConsoleFixture f;
    f.screen.MoveTo(c.startColumn, c.startRow);
    f.Write(c.bytes);
    // PrintToString escapes the ESC byte, so a failure message does not act on the terminal that
    // shows it.
    EXPECT_EQ(f.screen.CursorColumn(), c.column) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(f.screen.CursorRow(), c.row) << ::testing::PrintToString(c.bytes);
  }
}

struct TextCase {
  const char* bytes;
  const char* shown;  // row 1
};

// The byte that finds the ten-byte store full is lost, not shown. In ESC[1;2;3;4;5;6m the store
// holds "[1;2;3;4;5", the next ";" vanishes, and "6m" follows as plain text.
TEST(ConsoleWriteChar, WhatIsNotASequenceShowsAsText) {
  const TextCase cases[] = {
      {"\x1bX", "X"},
      {"\x1b[1;;2H", "[1;;2H"},
      {"\x1b[5X", "[5X"},
      {"\x1b[1;2;3;4;5;6m", "[1;2;3;4;56m"},   // ten bytes kept, then text
      {"\x1b[123456789X", "[123456789"},       // the final byte did not fit
      {"\x1b[?7h\x1b[=3hab", "ab"},
      {"a\x1b" "b\x1b[1mc", "abc"},
      {"abc\bX", "abX"},
      {"\b\bX", "X"},                          // backspace stops at column 1
      {"abc\rX", "Xbc"},
      {"\x1b\x1b[0m", "\x1b[0m"},              // the second ESC is shown as its glyph
      {"\x1b]0;title\x07", "]0;title"},
  };
  for (const TextCase& c : cases) {
    ConsoleFixture f;
    f.Write(c.bytes);
    EXPECT_EQ(f.RowText(1), c.shown) << ::testing::PrintToString(c.bytes);
  }
}

struct AttributeCase {
  const char* bytes;
  uint8_t attribute;
};

// The attribute holds the foreground in the low four bits, with 8 for bold, and the background
// above them, with 0x80 for blink. So 1;33;44 gives 6+8 and 1, which is 0x1E. With reverse on, 31
// changes the foreground of 0x07 to 0x04, and the swap shows it as 0x40.
TEST(ConsoleWriteChar, AttributeSequences) {
  const AttributeCase cases[] = {
      {"\x1b[0;1m", 0x0F},
      {"\x1b[1;8m", 0x08},
      {"\x1b[0;1;33;44m", 0x1E},
      {"\x1b[0;7m", 0x70},
      {"\x1b[0;31m\x1b[1m", 0x0C},
      {"\x1b[0;5;32m", 0x82},
      {"\x1b[0;7;31m", 0x40},          // colours apply to the unreversed attribute
      {"\x1b[7;44m\x1b[27m", 0x17},
      {"\x1b[0;36;41m", 0x43},
      {"\x1b[1;33m\x1b[m", 0x07},      // an empty parameter resets
      {"\x1b[1;33;44;m", 0x07},
      {"\x1b[44m\x1b[99m", 0x17},      // unknown values change nothing
      {"\x1b[1;3", 0x07},              // not finished yet
  };
  for (const AttributeCase& c : cases) {
    ConsoleFixture f;
    f.Write(c.bytes);
    EXPECT_EQ(f.screen.Attribute(), c.attribute) << ::testing::PrintToString(c.bytes);
  }
}

// The cut falls inside the number 33, so the digits read so far must survive between writes, not
// just the parser's state.
TEST(ConsoleWriteChar, SequenceSplitAcrossWritesActsAsInOne) {
  ConsoleFixture whole, split;
  whole.Write("\x1b[1;33;44mA");
  split.Write("\x1b[1;3");
  split.Write("3;44mA");
  EXPECT_EQ(split.screen.Attribute(), 0x1E);
  EXPECT_EQ(split.screen.At(1, 1), whole.screen.At(1, 1));
  EXPECT_EQ(split.RowText(1), "A");
}

// The two orders differ by exchanging bits 0 and 2, with green in the middle: 3 (011) becomes 6
// (110), while 5 (101) stays 5.
TEST(ConsoleWriteChar, AnsiColourToPcSwapsRedBlueAndYellowCyan) {
  const uint8_t expected[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int ansi = 0; ansi < 8; ++ansi) EXPECT_EQ(AnsiColourToPc(ansi), expected[ansi]);
}

struct ClearCase {
  const char* bytes;
  int column, row;  // where the cursor is put first, and where it must stay
  // Says which cells must be blank afterwards; all others must still hold their X, so erasing too
  // much fails as well as erasing too little.
  std::function<bool(int column, int row)> cleared;
  bool homes;  // the cursor ends at 1,1
};

TEST(ConsoleWriteChar, EraseCommands) {
  const ClearCase cases[] = {
      {"\x1b[2J", 10, 5, [](int, int) { return true; }, true},
      {"\x0c", 10, 5, [](int, int) { return true; }, true},
      {"\x1b[J", 10, 5, [](int, int) { return true; }, true},
      {"\x1b[0J", 10, 5, [](int c, int r) { return r > 5 || (r == 5 && c >= 10); }, false},
      {"\x1b[1J", 10, 5, [](int c, int r) { return r < 5 || (r == 5 && c <= 10); }, false},
      {"\x1b[3J", 10, 5, [](int, int) { return false; }, false},
      {"\x1b[K", 10, 5, [](int, int r) { return r == 5; }, false},
      {"\x1b[0K", 10, 5, [](int c, int r) { return r == 5 && c >= 10; }, false},
      {"\x1b[1K", 10, 5, [](int c, int r) { return r == 5 && c <= 10; }, false},
      {"\x1b[2K", 80, 25, [](int, int r) { return r == 25; }, false},
      {"\x1b[1K", 80, 25, [](int, int r) { return r == 25; }, false},
      {"\x1b[7K", 10, 5, [](int, int) { return false; }, false},
  };
  for (const ClearCase& c : cases) {
    ConsoleFixture f;
    f.FillWithX();
    f.screen.MoveTo(c.column, c.row);
    f.Write(c.bytes);
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        if (row == 25 && column == 80) continue;  // never filled
        const bool blank = f.screen.At(column, row).character == ' ';
        // ASSERT stops at the first wrong cell, which keeps one bad erase from reporting up to
        // 2000 of them.
        ASSERT_EQ(blank, c.cleared(column, row))
            << ::testing::PrintToString(c.bytes) << " at column " << column << ", row " << row;
      }
    }
    EXPECT_EQ(f.screen.CursorColumn(), c.homes ? 1 : c.column) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(f.screen.CursorRow(), c.homes ? 1 : c.row) << ::testing::PrintToString(c.bytes);
  }
}

TEST(ConsoleWriteChar, ClearsUseTheCurrentAttribute) {
  ConsoleFixture f;
  // The clear homes the cursor, so it is moved to column 5 before ESC[1K, which then blanks
  // columns 1 to 5. Colours 33 and 44 without bold make 0x16.
  f.Write("\x1b[33;44m\x1b[2J\x1b[1;5H\x1b[1K");
  EXPECT_EQ(f.screen.At(80, 25), (Cell{' ', 0x16}));
  EXPECT_EQ(f.screen.At(3, 1), (Cell{' ', 0x16}));
}

// The scrolled-in row keeps the foreground and loses the background, 0x1E becoming 0x0E, while the
// current attribute stays 0x1E for the text that follows.
TEST(ConsoleWriteChar, LineFeedOnLastRowScrollsInABlankRowOnBlack) {
  ConsoleFixture f;
  f.Write("\x1b[25;1H\x1b[1;33;44mbottom\n");
  EXPECT_EQ(f.RowText(24), "bottom");
  EXPECT_EQ(f.screen.At(1, 24).attribute, 0x1E);
  EXPECT_EQ(f.screen.At(1, 25), (Cell{' ', 0x0E}));
  EXPECT_EQ(f.screen.At(80, 25), (Cell{' ', 0x0E}));
  EXPECT_EQ(f.screen.Attribute(), 0x1E);
  EXPECT_EQ(f.screen.CursorColumn(), 7);  // a line feed alone keeps the column
}

TEST(ConsoleWriteChar, TextWrapsAfterTheLastColumnAndScrollsAtTheBottom) {
  ConsoleFixture f;
  f.Write("\x1b[1;80HAB");
  EXPECT_EQ(f.screen.At(80, 1).character, 'A');
  EXPECT_EQ(f.RowText(2), "B");
  // The wrap comes with the character in column 80, not with the next one: "z" alone scrolls the
  // screen, so "yz" is already on row 24 and the cursor on the blank row 25.
  f.Write("\x1b[25;79Hyz");
  EXPECT_EQ(f.RowText(24), std::string(78, ' ') + "yz");
  EXPECT_EQ(f.screen.CursorRow(), 25);
  EXPECT_EQ(f.screen.CursorColumn(), 1);
}

TEST(ConsoleWriteChar, BellsInTextAndInsideSequences) {
  struct BellCase {
    const char* bytes;
    std::vector<std::string> calls;
    const char* shown;
  };
  const std::vector<std::string> twoTone = {"on 400", "wait 150", "on 300", "wait 100", "off"};
  // The literals are split after the hex escape because C++ would otherwise take the "b" as
  // another hex digit.
  const BellCase cases[] = {
      {"a\x07" "b", twoTone, "ab"},
      {"\x1b\x07", {"beep"}, ""},        // abandoned: the screen layer's own beep
      {"\x1b[5\x07", twoTone, "[5"},     // unknown final byte: the bell keeps its meaning
  };
  for (const BellCase& c : cases) {
    ConsoleFixture f;
    f.Write(c.bytes);
    EXPECT_EQ(f.speaker.calls, c.calls) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(f.RowText(1), c.shown) << ::testing::PrintToString(c.bytes);
  }
}

TEST(ConsoleWriteChar, FormFeedInAnUnknownSequenceClearsTheWindow) {
  ConsoleFixture f;
  f.FillWithX();
  // The unfinished "[2" is shown as text before the form feed acts, so the clear wipes it too and
  // "ab" starts at column 1, row 1.
  f.Write("\x1b[2\x0c" "ab");
  EXPECT_EQ(f.RowText(1), "ab");
  EXPECT_EQ(f.RowText(2), "");
}

TEST(ConsoleWriteChar, ResetKeepsAttributeSwitchesAndSavedPosition) {
  ConsoleFixture f;
  // Leaves a sequence open on purpose: without the reset, the "m" below would finish it and change
  // the attribute instead of appearing at column 9, row 7.
  f.Write("\x1b[0;31;1m\x1b[7;9H\x1b[s\x1b[1;2");
  ResetAnsiParser(f.state);
  EXPECT_EQ(f.state.parserState, AnsiParserState::kNormal);
  f.Write("m");  // plain text now
  EXPECT_EQ(f.screen.At(9, 7).character, 'm');
  f.Write("\x1b[32m\x1b[u");
  EXPECT_EQ(f.screen.Attribute(), 0x0A);  // bold stayed on
  EXPECT_EQ(f.screen.CursorColumn(), 9);
  EXPECT_EQ(f.screen.CursorRow(), 7);
}

// The sysop console's status bar narrows the window to rows 3-25: positions
// are relative to it and nothing written may reach the two rows above.
TEST(ConsoleWriteChar, WorksInsideANarrowedWindow) {
  ConsoleFixture f;
  f.screen.MoveTo(1, 1);
  // 160 characters fill exactly the two rows of 80 that the window will leave out.
  for (int i = 0; i < 160; ++i) f.screen.WriteByte('#');
  ASSERT_TRUE(f.screen.SetWindow(1, 3, 80, 25));
  f.Write("\x1b[H" "top\x1b[23;1H" "last\x1b[24;1H\x1b[99B\x1b[2J");
  EXPECT_EQ(f.screen.CursorScreenRow(), 3);
  // Window row 23 is screen row 25, so the three line feeds scroll the window's rows only and the
  // cursor stays on row 23.
  f.Write("\x1b[1;1Hq\x1b[0J\x1b[1J\x1b[23;1H\n\n\n");
  EXPECT_EQ(f.RowText(1), std::string(80, '#'));
  EXPECT_EQ(f.RowText(2), std::string(80, '#'));
  EXPECT_EQ(f.screen.CursorRow(), 23);
}

}  // namespace
}  // namespace quillbrook
