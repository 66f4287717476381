#include "report/settings.h"

#include <array>
#include <vector>

#include "door/door.h"
#include "door/long_phase.h"
#include "platform/files/text_line_reader.h"
#include "platform/system/ascii.h"
#include "platform/system/program_end.h"
#include "records/share_mode.h"

namespace quillbrook {

namespace {

constexpr int kSettingsLines = 16;

// A value is known by its line number alone: the text after the first "=",
// or the line's own start when it has none. Nothing is trimmed.
std::string ValueOf(const std::string& line, size_t limit) {
  size_t equals = line.find('=');
  size_t start = equals == std::string::npos ? 0 : equals + 1;
  return line.substr(std::min(start, line.size()), limit);
}

}  // namespace

ReportSettings SettingsFromLines(const std::vector<std::string>& lines) {
  // line[n] is line n of the file; lines the file does not have are empty.
  std::array<std::string, kSettingsLines + 1> line;
  for (size_t n = 1; n <= kSettingsLines && n <= lines.size(); ++n) line[n] = lines[n - 1];
  ReportSettings s;
  std::string* colours[] = {&s.frameColor, &s.numberColor, &s.nameColor,
                            &s.todayColor, &s.yesterdayColor, &s.goneColor,
                            &s.totalColor, &s.bytesColor, &s.noUploadsColor};
  for (int n = 2; n <= 10; ++n) *colours[n - 2] = ValueOf(line[n], 4);
  s.introText = ValueOf(line[13], 80);
  s.noUploadsText = ValueOf(line[14], 73);
  s.noUploadsText.resize(73, ' ');
  s.pauseOption = ValueOf(line[15], 1);
  s.pauseOption = UpperText(s.pauseOption);
  s.pausePrompt = ValueOf(line[16], 80);
  return s;
}


ReportSettings ReadReportSettings(Door& door) {
  OpenResult opened = door.platform.files.Open("quillby.ini", open_mode::kRead);
  if (!opened.file) RaiseRunTimeError(opened.dosError);
  TextFile text(*opened.file, LineEnds::kCarriageReturnOrLineFeed, LongPhaseCheck(door));
  std::vector<std::string> lines;
  while (lines.size() < kSettingsLines && !text.AtEnd()) lines.push_back(text.ReadLine());
  opened.file->Close();
  return SettingsFromLines(lines);
}

}  // namespace quillbrook
