#pragma once
// A small BBS home for runs of the door binary: node 1, one conference with
// its upload directory, settings without a closing pause unless asked.
#include <string>
#include <vector>

#include "bbs_home/bbs_home.h"
#include "support/door_home.h"

namespace quillbrook::testing {

extern const char* const kReportSettings;  // "Pause=No", empty prompt
extern const char* const kPausingSettings; // "Pause=Yes", prompt "Press a key..."

class ReportHome : public DoorHome {
 public:
  ReportHome();
  void Log(const std::vector<UploadLogRecord>& records) {
    bbs_home::WriteRecords(home / ("BBS/" + std::string(kUploadLogName)), records);
  }
};

}  // namespace quillbrook::testing
