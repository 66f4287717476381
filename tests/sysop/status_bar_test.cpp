/*
 * Checks how the two-row status bar is built and how it is put on the door's screen. One invented
 * caller feeds the page renderers, whose rows are compared as plain text and, for colours, cell by
 * cell. Notices and prompts are rendered the same way, with no screen involved. The last tests
 * show rendered rows on a text screen and check the window, cursor, colour and cells around them.
 */
#include "sysop/status_bar.h"

#include <gtest/gtest.h>

#include "platform/screen/speaker.h"
#include "sysop/bar_screen.h"

namespace quillbrook {
namespace {

CallerFacts SampleCaller() {
  CallerFacts f;
  f.caller.name = "ANNA APPLEWOOD";
  // Longer than its place on the bar: the caller page shows the first 30 of these 47 characters,
  // ending in "HEDGE A".
  f.caller.location = "OLD OAK STUMP, BRAMBLY HEDGE AND THE FAR FIELDS";
  f.node = 3;
  f.caller.line.baudRate = 28800;
  f.caller.securityLevel = 20;
  f.minutesLeft = 42;
  f.caller.vip = 1;
  f.caller.timesCalled = 117;
  f.caller.messagesPosted = 9;
  f.caller.messagesReceived = 14;
  f.caller.lastTimeOn = "21:15";
  f.caller.lastDateOn = "11-30-93";
  f.caller.firstDateOn = "01-02-92";
  f.caller.birthDate = "05-06-70";
  f.caller.comment = "Brings cake";
  f.caller.uploadCount = 12;
  f.caller.uploadBytes = 3500000;
  f.caller.downloadCount = 40;
  // Megabytes are cut to a whole number, not rounded: this shows as 12, and the 3500000 uploaded
  // as 3.
  f.caller.downloadBytes = 12999999;
  f.caller.uploadWeek = 2;
  f.caller.uploadMonth = 5;
  f.caller.downloadWeek = 7;
  f.caller.downloadMonth = 19;
  f.caller.topUploadCps = 2900;
  f.caller.topDownloadCps = 3100;
  f.caller.byteCredit = 800;
  f.caller.fileCredit = 6;
  f.caller.line.lockRate = 9600;
  return f;
}

// A row of blanks gives an empty string: find_last_not_of then returns npos, and adding 1 wraps it
// to 0.
std::string Trimmed(const BarRow& row) {
  std::string text = RowText(row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(StatusBar, EachPageShowsItsLabelsAndValues) {
  StatusBarColours colours;
  CallerFacts facts = SampleCaller();
  struct Case {
    BarPage page;
    // In the key page's texts, \xF1 stands in a literal of its own because a hex escape takes in
    // every hex digit after it, so "\xF11" would not be F1h and then "1".
    const char* first;
    const char* second;
  } cases[] = {
      {BarPage::kCaller,
       " ANNA APPLEWOOD                  OLD OAK STUMP, BRAMBLY HEDGE A  Node 3",
       " Baud rate 28800  LvL 20  Time left 42  Chat No  Vip Yes  Kill User No"},
      {BarPage::kHistory,
       " Calls 117  Posted 9  Recived 14  Lasttime 21:15  Lastdate 11-30-93",
       " First date 01-02-92  Birthdate 05-06-70  Comment Brings cake"},
      {BarPage::kTransfers,
       " UL(#/Mb) 12/3 UL Week 2 UL Month 5 Top UL CPS 2900 Byte Cred 800",
       " DL(#/Mb) 40/12 DL Week 7 DL Month 19 Top DL CPS 3100 File Cred 6 Lock rate 9600"},
      {BarPage::kKeys,
       " Up/Dn Time\xF1" "1 PgUp/PgDn Time\xF1" "5 Alt-=/- LvL\xF1" "5 Alt-K Kill User Alt-V Vip F10 Bar",
       " Alt-C Chat Alt-H Hangup Alt-D Drop Alt-L Lock Alt-J Shell Alt-T Type Alt-S Send"},
  };
  for (const Case& c : cases) {
    BarRows rows = RenderStatusPage(c.page, facts, colours);
    EXPECT_EQ(Trimmed(rows[0]), c.first);
    EXPECT_EQ(Trimmed(rows[1]), c.second);
  }
}

TEST(StatusBar, LabelsInTheTextColourValuesInTheHighlightOnTheBackground) {
  // An attribute holds the background in its high half and the foreground in its low half: 0x74 is
  // colour 4 on background 7.
  BarRows rows = RenderStatusPage(BarPage::kCaller, SampleCaller(), StatusBarColours{0, 4, 15});
  const BarRow& second = rows[1];
  std::string text = RowText(second);
  // A position in the row's text is also its cell's index, so label + 4 skips "LvL " and lands on
  // the 2 of 20.
  size_t label = text.find("LvL");
  EXPECT_EQ(second[label].attribute, 0x70);      // black on light grey
  EXPECT_EQ(second[label + 4].attribute, 0x74);  // the value in red
  EXPECT_EQ(second[79].attribute, 0x70);         // the rest of the row too

  // On a monochrome screen the start-up makes both colours black.
  BarRows mono = RenderStatusPage(BarPage::kCaller, SampleCaller(), StatusBarColours{0, 0, 15});
  EXPECT_EQ(mono[1][label + 4].attribute, 0x70);
}

TEST(StatusBar, LongTextsAreCutAndControlBytesShowAsSpaces) {
  CallerFacts facts = SampleCaller();
  facts.caller.name = "BELL\aBACK\bSPACE\rRETURN";
  facts.caller.comment = std::string(100, 'c');
  BarRows history = RenderStatusPage(BarPage::kHistory, facts, StatusBarColours{});
  // The labels and dates before the comment fill 50 columns, so 30 of its 100 letters fit.
  EXPECT_EQ(RowText(history[1]).back(), 'c');  // cut at column 80
  BarRows page = RenderStatusPage(BarPage::kCaller, facts, StatusBarColours{});
  // Each control byte becomes one blank, so the length stays the same: a leading blank and 22
  // characters.
  EXPECT_EQ(RowText(page[0]).substr(0, 23), " BELL BACK SPACE RETURN");
}

TEST(StatusBar, NoticeAndPromptTakeTheSecondRowAndALongNoticeBoth) {
  BarRows page = RenderStatusPage(BarPage::kCaller, SampleCaller(), StatusBarColours{});
  BarRows notice = RenderNotice(page, "No file to show: X", StatusBarColours{});
  EXPECT_EQ(notice[0], page[0]);
  EXPECT_EQ(Trimmed(notice[1]), " No file to show: X");
  // One to be read whole takes both rows where one is too short, broken at
  // a blank; what does not fit two rows is cut.
  const std::string path = "/srv/bbs/" + std::string(31, 'p');
  EXPECT_EQ(RenderWholeNotice(page, "No file to show: X", StatusBarColours{}), notice);
  BarRows longer = RenderWholeNotice(page, "No node monitor: monitor directory " + path + " is open to group or others",
                                StatusBarColours{});
  // This row is 79 characters long; " open" would pass column 80, so the break falls before it and
  // that blank is dropped.
  EXPECT_EQ(Trimmed(longer[0]), " No node monitor: monitor directory " + path + " is");
  EXPECT_EQ(Trimmed(longer[1]), " open to group or others");
  BarRows unbroken = RenderWholeNotice(page, std::string(200, 'x'), StatusBarColours{});
  // With no blank to break at, each row takes 79 characters after its leading blank, and the last
  // 42 of the 200 are lost.
  EXPECT_EQ(Trimmed(unbroken[0]), " " + std::string(79, 'x'));
  EXPECT_EQ(Trimmed(unbroken[1]), " " + std::string(79, 'x'));
  BarRows prompt = RenderPrompt("File to type:", "NEWS", StatusBarColours{});
  EXPECT_EQ(Trimmed(prompt[0]), " File to type:");
  EXPECT_EQ(Trimmed(prompt[1]), " NEWS_");
}

TEST(BarScreen, TakesTheTopTwoRowsAndKeepsTheDoorsCursorAndColour) {
  SilentSpeaker speaker;
  TextScreen screen(speaker);
  screen.MoveTo(5, 10);
  screen.SetAttribute(0x1E);
  BarScreen bar(screen);
  BarRows rows = RenderStatusPage(BarPage::kCaller, SampleCaller(), StatusBarColours{});
  bar.Show(rows);

  EXPECT_EQ(screen.WindowTop(), 3);
  EXPECT_EQ(screen.WindowHeight(), 23);
  EXPECT_EQ(screen.CursorScreenColumn(), 5);
  EXPECT_EQ(screen.CursorScreenRow(), 10);
  EXPECT_EQ(screen.Attribute(), 0x1E);
  // Columns and rows count from 1, and column 1 is the leading blank.
  EXPECT_EQ(screen.At(2, 1).character, 'A');
  EXPECT_EQ(screen.At(2, 1).attribute, 0x74);

  // The door's own clearing and scrolling stay below the bar.
  screen.ClearWindow();
  // Thirty line feeds are more than the window's 23 rows, so it must scroll.
  for (int line = 0; line < 30; ++line) screen.WriteByte('\n');
  EXPECT_EQ(screen.At(2, 1).character, 'A');
  EXPECT_EQ(screen.At(2, 2).character, 'B');

  uint64_t changes = screen.ChangeCount();
  bar.Show(rows);
  EXPECT_EQ(screen.ChangeCount(), changes);  // nothing new: nothing drawn

  bar.Hide();
  EXPECT_EQ(screen.WindowTop(), 1);
  EXPECT_EQ(screen.WindowHeight(), 25);
  EXPECT_EQ(screen.At(2, 1), Cell{});
  EXPECT_EQ(screen.At(80, 2), Cell{});
}

TEST(BarScreen, ACursorOnTheBarsRowsMovesBelowIt) {
  SilentSpeaker speaker;
  TextScreen screen(speaker);
  // Row 1 will belong to the bar, so Show has to move the cursor to row 3, the window's first,
  // keeping its column.
  screen.MoveTo(7, 1);
  BarScreen bar(screen);
  bar.Show(RenderStatusPage(BarPage::kKeys, CallerFacts{}, StatusBarColours{}));
  EXPECT_EQ(screen.CursorScreenColumn(), 7);
  EXPECT_EQ(screen.CursorScreenRow(), 3);
}

}  // namespace
}  // namespace quillbrook
