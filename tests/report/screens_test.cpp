/*
 * Calls ShowReport and TitleBox in process and compares the bytes that reach the fixture's console
 * with the expected escape sequences. Tallies and settings are set directly in the Report, while
 * conference names and the optional header files come from a scratch home that must be the current
 * directory during the call. The count of counted records chooses between the table and the
 * no-uploads box.
 */
#include "report/screens.h"

#include <gtest/gtest.h>

#include "bbs_home/bbs_home.h"
#include "report/report.h"
#include "support/door_fixture.h"
#include "support/scratch_directory.h"

namespace quillbrook {
namespace {

// Each table column has a colour of its own, so a cell printed in the wrong colour shows up in the
// comparison. Conference n is record n - 1 of CONFER.CFG: index 6 is number 007 and index 119 is
// number 120.
class ShowReportTest : public ::testing::Test {
 protected:
  ShowReportTest() {
    door.flags.ansiOn = true;
    ReportSettings& s = report.settings;
    s.frameColor = "@X08";
    s.numberColor = "@X0B";
    s.nameColor = "@X0F";
    s.todayColor = "@X0A";
    s.yesterdayColor = "@X02";
    s.goneColor = "@X0C";
    s.totalColor = "@X0E";
    s.bytesColor = "@X0D";
    s.noUploadsColor = "@X0E";
    s.noUploadsText = "Nothing." + std::string(65, ' ');
    std::vector<ConferenceRecord> conferences(120);
    conferences[6] = bbs_home::MakeConference("Sixteen chars!!!", "");
    conferences[119] = bbs_home::MakeConference("", "");
    bbs_home::WriteRecords(fx.Path("CONFER.CFG"), conferences);
  }
  // Set the tallies, settings and header files before calling this, since the report is drawn at
  // once. ShowReport finds the header files by way of the current directory.
  std::string Shown() {
    testing::CurrentDirectoryGuard inHome(fx.home.path());
    ShowReport(door, report);
    return fx.console.written;
  }

  testing::DoorFixture fx;
  Door& door = fx.door;
  Report report;
};

// Each colour code becomes a reset followed by one sequence. A digit of 8 or more gives "1;" and a
// lower one "0;", and the low three bits choose the colour in ANSI order: @X0B becomes 1;36 and
// @X02 becomes 0;32.
const std::string kFrame = "\x1b[0m\x1b[1;30m";  // @X08

TEST_F(ShowReportTest, TableRowsShowDashesForEmptyCellsAndTheSettingsColours) {
  // The total is today plus yesterday plus gone: 12345 + 3 + 0 = 12348 for conference 120 and 0 +
  // 0 + 2 = 2 for conference 7. Conferences with nothing tallied get no row.
  Tallies& t = report.tallies;
  t.countedRecords = 3;
  t.goneCount[7] = 2;
  t.byteTotal[7] = 1;
  t.todayCount[120] = 12345;
  t.yesterdayCount[120] = 3;
  t.byteTotal[120] = 123456789;
  const std::string bar = kFrame + " | ";
  const std::string expected =
      "\r\n\r\n\r\n" + kFrame +
      " .-----.----------------------.-------.-------.-------.-------.--------------.\r\n" +
      bar + "\x1b[0m\x1b[1;36m007" + bar + "\x1b[0m\x1b[1;37mSixteen chars!!!    " + bar +
      "\x1b[0m\x1b[1;32m    -" + bar + "\x1b[0m\x1b[0;32m    -" + bar + "\x1b[0m\x1b[1;31m    2" +
      bar + "\x1b[0m\x1b[1;33m    2" + bar + "\x1b[0m\x1b[1;35m           1" + kFrame + " |\r\n" +
      bar + "\x1b[0m\x1b[1;36m120" + bar + "\x1b[0m\x1b[1;37m" + std::string(20, ' ') + bar +
      "\x1b[0m\x1b[1;32m12345" + bar + "\x1b[0m\x1b[0;32m    3" + bar + "\x1b[0m\x1b[1;31m    -" +
      bar + "\x1b[0m\x1b[1;33m12348" + bar + "\x1b[0m\x1b[1;35m   123456789" + kFrame + " |\r\n" +
      kFrame +
      " `-----^----------------------^-------^-------^-------^-------^--------------'\x1b[0m\x1b[0;37m\r\n"
      "\r\n";
  EXPECT_EQ(Shown(), expected);
}

// A conference name comes from the BBS's records: macros in it are text.
TEST_F(ShowReportTest, MacrosInAConferenceNameAreShownAsWritten) {
  // This replaces the fixture's 120 records with one, which makes the name conference 1's. It is
  // 16 characters long, so four blanks fill the 20-wide cell; an expanded macro would change both
  // text and padding.
  bbs_home::WriteRecords(fx.Path("CONFER.CFG"),
                         std::vector{bbs_home::MakeConference("@CLS@ @USERNAME@", "")});
  report.tallies.countedRecords = 1;
  report.tallies.todayCount[1] = 1;
  EXPECT_NE(Shown().find("\x1b[0m\x1b[1;37m@CLS@ @USERNAME@    " + kFrame), std::string::npos);
}

TEST_F(ShowReportTest, NoUploadsBoxWhenNothingWasCounted) {
  report.tallies.goneCount[7] = 1;  // rows are never shown without counted records
  // Between the side bars lie 75 columns: the 73 of the padded text and a blank on either side.
  const std::string expected =
      "\r\n\r\n\r\n" + kFrame + " ." + std::string(75, '-') + ".\r\n" + kFrame + " |" +
      std::string(75, ' ') + "|\r\n" + kFrame + " | \x1b[0m\x1b[1;33mNothing." +
      std::string(65, ' ') + kFrame + " |\r\n" + kFrame + " |" + std::string(75, ' ') + "|\r\n" +
      kFrame + " `" + std::string(75, '-') + "'\x1b[0m\x1b[0;37m\r\n\r\n";
  EXPECT_EQ(Shown(), expected);
}

TEST_F(ShowReportTest, WithoutAnsiTheCodesVanishAndThePlainHeaderIsShown) {
  door.flags.ansiOn = false;
  // Both headers exist, so the test also shows which one is chosen. The colour code inside the
  // plain header must vanish too.
  fx.home.Write("quillby.asc", "PLAIN @X0Fheader\r\n");
  fx.home.Write("quillby.ans", "ANSI header\r\n");
  std::string shown = Shown();
  EXPECT_EQ(shown.find('\x1b'), std::string::npos);
  EXPECT_EQ(shown.substr(0, 22), "\r\n\r\n\r\nPLAIN header\r\n ." );
}

TEST_F(ShowReportTest, AnsiCallerGetsTheAnsiHeader) {
  fx.home.Write("quillby.ans", "ANSI header\r\n");
  EXPECT_EQ(Shown().substr(0, 19), "\r\n\r\n\r\nANSI header\r\n");
}

TEST_F(ShowReportTest, PauseWaitsForAKeyEvenWithAnEmptyPrompt) {
  report.settings.pauseOption = "Y";
  // Two keys are queued and one must remain: two left would mean no pause, none left a second
  // read.
  fx.keyboard.keys = {'x', 'y'};
  Shown();
  EXPECT_EQ(fx.keyboard.keys.size(), 1u);
}

TEST(TitleBox, DrawsTheFrameThenTheTextsBetweenTheSideBars) {
  testing::DoorFixture fx;
  // Both texts are longer than their space and are cut, to 33 and 32 characters. They are written
  // after the frame by moving the cursor back to row 3, where they fill columns 3 to 35 and 46 to
  // 77 of the 79-column box.
  TitleBox(fx.door.platform.local, std::string(40, 'T'), std::string(40, 's'));
  const std::string bright = "\x1b[0;1m", frame = "\x1b[1;8m";
  auto bars = [](int n) { return std::string(n, '\xC4'); };
  const std::string expected =
      std::string(37, ' ') + bright + "______" + frame + "\r\n" +
      "\xDA" + bars(36) + bright + "\\    /" + frame + bars(35) + "\xBF\r\n" +
      "\xB3 " + std::string(36, ' ') + bright + "\\  /" + frame + "   " + std::string(33, ' ') + "\xB3\r\n" +
      "\xC0" + bars(38) + bright + "\\/" + frame + bars(37) + "\xD9\r\n" +
      "<move 3,3>" + bright + std::string(33, 'T') + "<move 46,3>" + bright + std::string(32, 's') +
      "\r\n\r\n";
  EXPECT_EQ(fx.console.written, expected);
}

}  // namespace
}  // namespace quillbrook
