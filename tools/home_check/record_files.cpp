// The drop file, the system configuration and the upload log: found, and
// open the way the door opens them (for reading and writing, others may
// read), and long enough for one record.
#include <string>

#include "door/door.h"
#include "door/door_records.h"
#include "home_check/file_place.h"
#include "home_check/home_check.h"
#include "records/bbs_records.h"
#include "records/file_problem.h"
#include "records/share_mode.h"
#include "report/upload_log.h"

namespace quillbrook::home_check {

namespace {

struct RecordFile {
  const char* what;
  std::string dosName;
  size_t recordSize;
  const char* whenUnusable;  // what the door does without it
};

// True when the file can be used as the door uses it; reports either way.
bool CheckRecordFile(Door& door, const RecordFile& file, CheckReport& report, bool faultWhenUnusable) {
  FileSystem& files = door.platform.files;
  const std::string where = std::string(file.what) + ": " + Place(files, file.dosName);
  auto unusable = [&](const std::string& why) {
    std::string text = where + ": " + why + "; " + file.whenUnusable;
    faultWhenUnusable ? report.Fault(text) : report.Note(text);
    return false;
  };
  if (!files.FileExists(file.dosName)) {
    const std::string& home = door.flags.homeDirectory;
    const bool dropFile = file.dosName == DropFileName(home, door.flags.nodeNumber);
    return unusable(WhyNotFound(files, door.platform.environment, file.dosName) +
                    (dropFile ? WhereTheNodesAre(files, home, door.flags.nodeNumber) : ""));
  }
  OpenResult opened = files.Open(file.dosName, ShareModeByte(OthersMay::kRead));
  if (!opened.file) {
    if (ReadOnlyForTheDoor(opened)) report.NotWritable(NameAndHostPath(files, file.dosName));
    return unusable("cannot be opened: " + WhyNotOpened(opened));
  }
  int64_t size = opened.file->Size();
  opened.file->Close();
  if (size < static_cast<int64_t>(file.recordSize)) {
    return unusable("holds " + std::to_string(size) + " bytes, less than one record of " +
                    std::to_string(file.recordSize));
  }
  report.Ok(where + ": opens for reading and writing, " + std::to_string(size) + " bytes");
  return true;
}

}  // namespace

void CheckRecordFiles(Door& door, CheckReport& report) {
  const std::string& home = door.flags.homeDirectory;
  if (CheckRecordFile(door, {"drop file", DropFileName(home, door.flags.nodeNumber), DropFileRecord::kSize,
                             "the door would say \"No dropfile found!\""},
                      report, true)) {
    LoadDropFile(door);
  }
  const bool remote = door.flags.dropFileRead && !door.caller.localCall;
  if (CheckRecordFile(door, {"system configuration", SystemConfigName(home, door.flags.nodeNumber), SystemConfigRecord::kSize,
                             "every call would be local"},
                      report, remote)) {
    LoadSystemConfig(door);
  }
  // Found but not to be opened, the log leaves the call without a report.
  const std::string logName = UploadLogPath(home);
  RecordFile log{"upload log", logName, 0,
                 door.platform.files.FileExists(logName) ? "the door would show no report"
                                                         : "the door would say \"BRAMBLIX.DAT not found!\""};
  CheckRecordFile(door, log, report, true);
}

}  // namespace quillbrook::home_check
