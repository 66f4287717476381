#pragma once
// A small BBS home for runs of the door binary: node 1, one conference with
// its upload directory, settings without a closing pause unless asked.
#include <string>
#include <vector>

#include "bbs_home/bbs_home.h"
#include "platform/files/file_test_support.h"
#include "support/door_process.h"

namespace quillbrook::testing {

extern const char* const kReportSettings;  // "Pause=No", empty prompt
extern const char* const kPausingSettings; // "Pause=Yes", prompt "Press a key..."

class ReportHome {
 public:
  ReportHome();
  void WriteDropFile() { bbs_home::WriteRecords(home / "BBS/PCEDOOR.DA1", std::vector{drop}); }
  void Log(const std::vector<UploadLogRecord>& records) {
    bbs_home::WriteRecords(home / ("BBS/" + std::string(kUploadLogName)), records);
  }
  // The drop file as it is on disk now.
  DropFileRecord DropFileOnDisk() const;
  // Arguments, environment and directory of a start of the door here.
  DoorStart Start(std::vector<std::string> arguments = {"-N1"}) const;

  file_test::ScratchDirectory home;
  DropFileRecord drop;
  std::map<std::string, std::string> environment;
};

}  // namespace quillbrook::testing
