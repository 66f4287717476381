#pragma once
#include <string>
#include <string_view>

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

// Parses the settings file's bytes (pure: no I/O).
ReportSettings ParseReportSettings(std::string_view fileBytes);

// Fills the door's ReportSettings from quillby.ini in the current directory;
// a file that cannot be opened or read is a run-time error.
void ReadReportSettings(Door& door);

}  // namespace quillbrook
