/*
 * Draws the report through the door's printer, and the error banner straight on the local console.
 * ShowReport prints the header, then chooses table or box by the tally's count of records, and
 * pauses last if the settings ask for it. Columns line up because cells and names are padded to
 * widths that match the hard-coded rules above and below them.
 */
#include "report/screens.h"

#include <algorithm>
#include <string>

#include "door/door.h"
#include "input/wait_key.h"
#include "output/display_file.h"
#include "output/door_printer.h"
#include "output/formatting.h"
#include "output/output_path.h"
#include "records/conference.h"
#include "report/report.h"

namespace quillbrook {

namespace {

// Dashes stand for empty cells.
std::string CellText(int32_t value, int width) {
  std::string text = NumberText(value, width);
  // Only the last character changes, so the cell keeps the width NumberText gave it.
  if (value == 0) text.back() = '-';
  return text;
}

std::string ThreeDigitText(int number) {
  std::string text = NumberText(number, 0);
  // 7 becomes "007". The size is tested first because it is unsigned: 3 minus a larger size would
  // wrap to a huge count.
  return std::string(text.size() < 3 ? 3 - text.size() : 0, '0') + text;
}

void ShowHeader(Door& door) {
  const Printer print = PrinterOf(door);
  for (int i = 0; i < 3; ++i) PrintNewLine(print);
  ShowDisplayFile(door, door.flags.ansiOn ? "quillby.ans" : "quillby.asc");
}

void ShowRow(const Printer& print, const Report& report, int conference) {
  const ReportSettings& s = report.settings;
  const Tallies& t = report.tallies;
  std::string name = LeftText(print.macros.conferenceName(static_cast<uint8_t>(conference)), 16);
  // Each count can reach 32767, so the sum is taken in 32 bits and then capped to stay within five
  // digits: 20000 + 15000 shows as 32767.
  int32_t total = std::min<int32_t>(
      int32_t{t.todayCount[conference]} + t.yesterdayCount[conference] + t.goneCount[conference],
      32767);
  // Widths 5 and 12, with a blank on each side, fill the 7 and 14 dashes of ShowTable's rules.
  const std::pair<const std::string&, std::string> columns[] = {
      {s.todayColor, CellText(t.todayCount[conference], 5)},
      {s.yesterdayColor, CellText(t.yesterdayCount[conference], 5)},
      {s.goneColor, CellText(t.goneCount[conference], 5)},
      {s.totalColor, NumberText(total, 5)},
      {s.bytesColor, CellText(t.byteTotal[conference], 12)},
  };
  TextWithValues line(s.frameColor + " | " + s.numberColor + ThreeDigitText(conference) +
                      s.frameColor + " | " + s.nameColor);
  // The cut to 16 above keeps this subtraction from wrapping; name and blanks together make 20.
  line.AddValue(name).Add(CharRun(' ', 20 - name.size()));
  for (const auto& [colour, text] : columns) line.Add(s.frameColor + " | " + colour + text);
  PrintLine(print, line.Add(s.frameColor + " |@X90"));
}

void ShowTable(const Printer& print, const Report& report) {
  const std::string& frame = report.settings.frameColor;
  PrintLine(print, frame +
                      " .-----.----------------------.-------.-------.-------.-------.--------------.@X90");
  const Tallies& t = report.tallies;
  for (int conference = 1; conference <= kConferenceCount; ++conference) {
    // CountUpload raises one of these three counts for every record it takes, so a skipped
    // conference has no bytes to show either.
    if (t.todayCount[conference] == 0 && t.yesterdayCount[conference] == 0 &&
        t.goneCount[conference] == 0) {
      continue;
    }
    ShowRow(print, report, conference);
  }
  PrintLine(print, frame +
                      " `-----^----------------------^-------^-------^-------^-------^--------------'@X07");
}

void ShowNoUploadsBox(const Printer& print, const ReportSettings& s) {
  const std::string rule(75, '-');
  const std::string blank(75, ' ');
  PrintLine(print, s.frameColor + " ." + rule + ".@X90");
  PrintLine(print, s.frameColor + " |" + blank + "|@X90");
  // The settings keep this text at 73 characters; with its two blanks it fills the 75 of the rule.
  PrintLine(print, s.frameColor + " | " + s.noUploadsColor + s.noUploadsText + s.frameColor + " |@X90");
  PrintLine(print, s.frameColor + " |" + blank + "|@X90");
  PrintLine(print, s.frameColor + " `" + rule + "'@X07");
}

void ClosingPause(Door& door, const ReportSettings& settings) {
  // The setting is one upper-cased character, so "y" pauses too; an empty one does not.
  if (settings.pauseOption != "Y") return;
  PrintText(PrinterOf(door), settings.pausePrompt);
  WaitKey(door);
}

void WriteConsole(LocalConsole& console, std::string_view text) {
  // Where char is signed, a frame character such as \xC4 would be negative; the cast makes it 196.
  for (char c : text) console.WriteChar(static_cast<uint8_t>(c));
}

}  // namespace

void ShowReport(Door& door, const Report& report) {
  ShowHeader(door);
  const Printer print = PrinterOf(door);
  // The counter saturates, so a very long log cannot wrap it back to zero and bring up the box.
  if (report.tallies.countedRecords != 0) {
    ShowTable(print, report);
  } else {
    ShowNoUploadsBox(print, report.settings);
  }
  PrintNewLine(print);
  ClosingPause(door, report.settings);
}

// Draws the whole frame first, noting the columns where the two texts belong, then moves back up
// to write them into the blanks. The title is cut to 33 of its 36 blanks and the second text to 32
// of its 33, so neither touches the frame.
void TitleBox(LocalConsole& console, std::string_view title, std::string_view secondText) {
  const std::string bright = "\x1b[0;1m", frame = "\x1b[1;8m", lineEnd = "\r\n";
  auto bars = [](int n) { return std::string(n, '\xC4'); };
  WriteConsole(console, std::string(37, ' ') + bright + "______" + frame + lineEnd);
  WriteConsole(console, "\xDA" + bars(36) + bright + "\\    /" + frame + bars(35) + "\xBF" + lineEnd);
  WriteConsole(console, "\xB3 ");
  int titleColumn = console.CursorColumn();
  WriteConsole(console, std::string(36, ' ') + bright + "\\  /" + frame + "   ");
  // The console is asked because the strings' lengths also count their escape sequences.
  int secondColumn = console.CursorColumn();
  WriteConsole(console, std::string(33, ' ') + "\xB3" + lineEnd);
  WriteConsole(console, "\xC0" + bars(38) + bright + "\\/" + frame + bars(37) + "\xD9" + lineEnd);
  // The box's third line lies two rows above the cursor now, however far the
  // box made the screen scroll.
  int textRow = console.CursorRow() - 2;
  console.MoveCursor(titleColumn, textRow);
  WriteConsole(console, bright + std::string(title.substr(0, 33)));
  console.MoveCursor(secondColumn, textRow);
  WriteConsole(console, bright + std::string(secondText.substr(0, 32)) + lineEnd);
  // The line end before this one only reaches the bottom frame line; this one takes the cursor
  // below the box, so later output does not overwrite it.
  WriteConsole(console, lineEnd);
}

}  // namespace quillbrook
