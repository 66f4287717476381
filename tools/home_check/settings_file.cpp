// QUILLBY.INI: found in the door's directory, 16 lines, and a colour code
// the door knows on each colour line.
#include <string>
#include <vector>

#include "door/door.h"
#include "home_check/file_place.h"
#include "home_check/home_check.h"
#include "output/colour_codes.h"
#include "platform/files/text_line_reader.h"
#include "records/file_problem.h"
#include "report/settings.h"

namespace quillbrook::home_check {

namespace {

constexpr size_t kSettingsLines = 16;

// An "@X" code with a row in the colour table, or a pipe code that gives a
// colour, and nothing else.
bool KnownColourCode(const std::string& value) {
  // The size is tested first, so the indexes that follow stay inside the string. "@X0F" passes '0'
  // and 'F' to the colour table; "@X0" has three characters and fails both forms.
  if (value.size() == 4 && value[0] == '@' && (value[1] == 'X' || value[1] == 'x')) {
    return AtColourValue(value[2], value[3]).has_value();
  }
  if (value.size() == 3 && value[0] == '|' && value[1] >= '0' && value[1] <= '5' && value[2] >= '0' &&
      value[2] <= '9') {
    int n = (value[1] - '0') * 10 + (value[2] - '0');
    // "|07" gives 7 and is accepted. The digit tests let 0 to 59 through, and the gaps 16 to 19,
    // 36 to 39, 48 to 50 and 55 to 59 are refused here.
    return n <= 15 || (n >= 20 && n <= 35) || (n >= 40 && n <= 47) || (n >= 51 && n <= 54);
  }
  return false;
}

// Ties a line of the file to the setting read from it. The value is fetched through the member
// pointer and the line number is only printed, so a number out of step with SettingsFromLines
// would send the sysop to the wrong line.
struct ColourLine {
  int line;
  const char* field;
  std::string ReportSettings::*value;
};

constexpr ColourLine kColourLines[] = {
    {2, "FrameColor", &ReportSettings::frameColor},     {3, "NumberColor", &ReportSettings::numberColor},
    {4, "NameColor", &ReportSettings::nameColor},       {5, "TodayColor", &ReportSettings::todayColor},
    {6, "YesterdayColor", &ReportSettings::yesterdayColor}, {7, "GoneColor", &ReportSettings::goneColor},
    {8, "TotalColor", &ReportSettings::totalColor},     {9, "BytesColor", &ReportSettings::bytesColor},
    {10, "NoUploadsColor", &ReportSettings::noUploadsColor},
};

// Stops after 17 lines, one more than the door reads, so a long file is not read to its end. Fewer
// than 16 lines come back only when the file itself is that short.
std::vector<std::string> ReadLines(File& file) {
  TextFile text(file, LineEnds::kCarriageReturnOrLineFeed);
  std::vector<std::string> lines;
  while (!text.AtEnd() && lines.size() < kSettingsLines + 1) lines.push_back(text.ReadLine());
  return lines;
}

}  // namespace

void CheckSettingsFile(Door& door, CheckReport& report) {
  FileSystem& files = door.platform.files;
  const std::string where = "settings: " + Place(files, "QUILLBY.INI");
  if (!files.FileExists("QUILLBY.INI")) {
    report.Fault(where + ": " + WhyNotFound(files, door.platform.environment, "QUILLBY.INI") +
                 " in the door's directory; the door would say \"QUILLBY.INI not found!\"");
    return;
  }
  OpenResult opened = files.Open("quillby.ini", open_mode::kRead);
  if (!opened.file) {
    report.Fault(where + ": cannot be opened for reading (DOS error " + std::to_string(opened.dosError) + ")");
    return;
  }
  std::vector<std::string> lines = ReadLines(*opened.file);
  opened.file->Close();
  if (lines.size() < kSettingsLines) {
    report.Fault(where + ": " + std::to_string(lines.size()) + " lines, the door reads 16; lines " +
                 std::to_string(lines.size() + 1) + " to 16 would be empty");
  } else {
    report.Ok(where + ": 16 lines");
  }
  ReportSettings settings = SettingsFromLines(lines);
  for (const ColourLine& colour : kColourLines) {
    const std::string& value = settings.*(colour.value);
    // Each bad colour is its own fault, so the nine colour lines can add up to nine.
    if (!KnownColourCode(value)) {
      report.Fault("settings line " + std::to_string(colour.line) + " (" + colour.field + "): \"" + value +
                   "\" is not a colour code such as @X0F or |07");
    }
  }
  // A missing header screen is a note only, so it does not turn the verdict into a failure. These
  // are looked for only once the settings file has been read.
  for (const char* header : {"quillby.ans", "quillby.asc"}) {
    if (!files.FileExists(header)) {
      report.Note(std::string("header screen ") + header + ": " +
                  WhyNotFound(files, door.platform.environment, header) + "; none is shown");
    }
  }
}

}  // namespace quillbrook::home_check
