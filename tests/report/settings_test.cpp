/*
 * Checks how the lines of quillby.ini become ReportSettings, first through SettingsFromLines on
 * lists of strings and then through ReadReportSettings on a file in a scratch home. A value is
 * identified by its line's position; the word before the "=" has no effect.
 */
#include "report/settings.h"

#include <gtest/gtest.h>

#include "bbs_home/bbs_home.h"
#include "platform/system/program_end.h"
#include "support/door_fixture.h"
#include "support/scratch_directory.h"

namespace quillbrook {
namespace {

// Builds a 16-line settings file from 1-based line numbers, leaving the others empty. Numbers must
// lie in 1 to 16, as the index is not checked.
std::vector<std::string> Lines(std::initializer_list<std::pair<int, std::string>> numbered) {
  std::vector<std::string> lines(16);
  for (const auto& [n, text] : numbered) lines[n - 1] = text;
  return lines;
}

TEST(SettingsFromLines, ValuesAreKnownByLineNumberAndCutToTheirLimits) {
  // Colours are cut to four characters, so " @X0F" loses its last one. The no-uploads text is
  // padded to 73 (12 + 61), and the pause option keeps one character, in upper case.
  ReportSettings s = SettingsFromLines(Lines({
      {1, "FrameColor=@X01 is not line 1"},
      {2, "Frame=@X07 and more words"},
      {3, "@X0Bnumber"},               // no "=": the line's own start
      {4, "Name= @X0F"},               // the space belongs to the value
      {5, "Today=@X0A=@X0B"},          // the first "=" counts
      {13, "Intro=" + std::string(100, 'i')},
      {14, "None=Nothing new."},
      {15, "Pause=yes"},
      {16, "Prompt=Press a key "},
  }));
  EXPECT_EQ(s.frameColor, "@X07");
  EXPECT_EQ(s.numberColor, "@X0B");
  EXPECT_EQ(s.nameColor, " @X0");
  EXPECT_EQ(s.todayColor, "@X0A");
  EXPECT_EQ(s.yesterdayColor, "");
  EXPECT_EQ(s.introText, std::string(80, 'i'));
  EXPECT_EQ(s.noUploadsText, "Nothing new." + std::string(61, ' '));
  EXPECT_EQ(s.pauseOption, "Y");
  EXPECT_EQ(s.pausePrompt, "Press a key ");
}

TEST(SettingsFromLines, ShortFileGivesEmptyValuesAndNoPause) {
  ReportSettings s = SettingsFromLines({"a", "b=@X07", "c", "d", "e", "f", "g", "h", "i", "j"});
  EXPECT_EQ(s.introText, "");
  EXPECT_EQ(s.pausePrompt, "");
  EXPECT_EQ(s.noUploadsText, std::string(73, ' '));
  EXPECT_EQ(s.pauseOption, "");
}

TEST(SettingsFromLines, NoUploadsTextIsCutTo73AndPauseKeepsOtherCharacters) {
  ReportSettings s = SettingsFromLines(Lines({{14, "=" + std::string(90, 'x')}, {15, "=n"}}));
  EXPECT_EQ(s.noUploadsText, std::string(73, 'x'));
  EXPECT_EQ(s.pauseOption, "N");
  EXPECT_EQ(SettingsFromLines(Lines({{15, "=1"}})).pauseOption, "1");
}

class ReadReportSettingsTest : public ::testing::Test {
 protected:
  void Write(const std::string& text) { fx.home.Write("quillby.ini", text); }
  ReportSettings Read() {
    testing::CurrentDirectoryGuard inHome(fx.home.path());
    return ReadReportSettings(fx.door);
  }
  testing::DoorFixture fx;
};

TEST_F(ReadReportSettingsTest, LfLineEndsReadTheSameAsCrLf) {
  std::string lines[16];
  for (int n = 0; n < 16; ++n) lines[n] = "Key" + std::to_string(n + 1) + "=@X0" + std::to_string(n % 10);
  std::string crlf, lf;
  for (const std::string& line : lines) {
    crlf += line + "\r\n";
    lf += line + "\n";
  }
  Write(crlf);
  ReportSettings fromCrLf = Read();
  Write(lf);
  ReportSettings fromLf = Read();
  EXPECT_EQ(fromCrLf.frameColor, "@X01");
  EXPECT_EQ(fromLf.frameColor, fromCrLf.frameColor);
  EXPECT_EQ(fromLf.noUploadsColor, fromCrLf.noUploadsColor);
  // The prompt is the telling field: a stray carriage return would survive in it, whereas the cut
  // to four characters would hide one in a colour.
  EXPECT_EQ(fromLf.pausePrompt, fromCrLf.pausePrompt);
  EXPECT_EQ(fromLf.pausePrompt, "@X05");
}

TEST_F(ReadReportSettingsTest, FileThatCannotBeOpenedIsARunTimeError) {
  // A directory of that name exists but cannot be opened as a file.
  fx.home.MakeDirectory("quillby.ini");
  EXPECT_THROW(Read(), RunTimeError);
}

}  // namespace
}  // namespace quillbrook
