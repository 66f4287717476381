#pragma once
#include <string>
#include <vector>

namespace quillbrook {

struct Door;

// The report's settings, one value per line of quillby.ini.
struct ReportSettings {
  std::string frameColor, numberColor, nameColor, todayColor, yesterdayColor,
      goneColor, totalColor, bytesColor, noUploadsColor;
  std::string introText;
  std::string noUploadsText = std::string(73, ' ');
  std::string pauseOption;
  std::string pausePrompt;
};

// The settings from the file's lines: line n is lines[n - 1]; lines after
// the sixteenth are never looked at.
ReportSettings SettingsFromLines(const std::vector<std::string>& lines);

// The settings from quillby.ini in the current directory; a file that cannot
// be opened or read is a run-time error.
ReportSettings ReadReportSettings(Door& door);

}  // namespace quillbrook
