// CONFER.CFG: every conference's upload directory, whether it exists and
// how many files it holds.
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "door/door.h"
#include "door/door_records.h"
#include "home_check/file_place.h"
#include "home_check/home_check.h"
#include "platform/screen/cp437_text.h"
#include "records/conference.h"
#include "records/file_problem.h"
#include "records/share_mode.h"
#include "report/upload_log.h"

namespace quillbrook::home_check {

namespace {

// Caps the loop in CheckConferences: a list of 250 entries is checked from 1 to 200. The cap also
// keeps each number within the uint8_t that ReadConference is given.
constexpr int kHighestConference = 200;  // the door reads no entry above it

// Picks the singular for exactly 1, so 0 takes the plural: "0 files", "1 file", "2 files".
std::string Counted(int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The whole records in the upload log; 0 when it cannot be read.
int64_t LoggedUploads(Door& door) {
  OpenResult opened = door.platform.files.Open(UploadLogPath(door.flags.homeDirectory), open_mode::kRead);
  if (!opened.file) return 0;
  const int64_t size = opened.file->Size();
  opened.file->Close();
  return size / static_cast<int64_t>(UploadLogRecord::kSize);
}

// The number of entries, or nothing when the file cannot be read.
std::optional<int64_t> ConferenceFileSize(Door& door, const std::string& name, CheckReport& report) {
  FileSystem& files = door.platform.files;
  const std::string where = "conference list: " + Place(files, name);
  if (!files.FileExists(name)) {
    const std::string text = where + ": " + WhyNotFound(files, door.platform.environment, name) +
                             "; conferences have no names and uploads are looked for in the door's directory";
    // With uploads logged, the caller would see nameless rows and every
    // upload counted as gone.
    const int64_t logged = LoggedUploads(door);
    // A missing list is a fault only when logged uploads would suffer from it. Otherwise it is a
    // note, which leaves the fault count and so the exit code alone.
    if (logged > 0) {
      report.Fault(text + "; the upload log has " + Counted(logged, "record", "records") +
                   ", each shown on a nameless row and counted as gone");
    } else {
      report.Note(text);
    }
    return std::nullopt;
  }
  // Opened with the share mode that the record files are checked with, not the plain kRead used
  // for the log: a list this user may read but not write has to fail here to be named as not
  // writable.
  OpenResult opened = files.Open(name, ShareModeByte(OthersMay::kRead));
  if (!opened.file) {
    if (ReadOnlyForTheDoor(opened)) report.NotWritable(NameAndHostPath(files, name));
    report.Fault(where + ": cannot be opened: " + WhyNotOpened(opened) +
                 "; conferences would have no names and every upload would count as gone");
    return std::nullopt;
  }
  int64_t size = opened.file->Size();
  opened.file->Close();
  int64_t entries = size / static_cast<int64_t>(ConferenceRecord::kSize);
  report.Ok(where + ": " + Counted(entries, "conference", "conferences"));
  // The division above rounds down, so a list of two records and five bytes is reported as 2
  // conferences and then as this fault. The whole entries are still returned and checked.
  if (size % static_cast<int64_t>(ConferenceRecord::kSize) != 0) {
    report.Fault(where + ": the last entry is incomplete (" + std::to_string(size) +
                 " bytes); an upload logged for it would stop the door with a run-time error");
  }
  return entries;
}

// Files (not directories) in a host directory.
int CountFiles(const std::string& directory) {
  int count = 0;
  std::error_code error;
  // With the error code, a directory that cannot be opened gives an empty walk and a count of 0
  // instead of an exception. Subdirectories are neither counted nor entered.
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    if (!entry.is_directory(error)) ++count;
  }
  return count;
}

// Judges the entry now in door.conference; the number is used only for the label. The caller must
// therefore have read that same conference just before.
void CheckUploadDirectory(Door& door, int number, CheckReport& report) {
  const ConferenceEntry& conference = door.conference;
  // The conference's name is CP437 from the BBS's file.
  const std::string label = "conference " + std::to_string(number) + " \"" + SafeCp437Text(conference.name) + "\"";
  // No value and an empty value differ: without a value the directory number is out of range,
  // which is a fault, while an empty one means that no directory is set, which is only a note.
  if (!conference.uploadDirectory) {
    report.Fault(label + ": upload directory number " + std::to_string(conference.uploadDirectoryNumber) +
                 " is not 0 to 9");
    return;
  }
  const std::string& directory = *conference.uploadDirectory;
  if (directory.empty()) {
    report.Note(label + ": no upload directory; its uploads are looked for in the door's directory");
    return;
  }
  std::optional<std::string> host = door.platform.files.HostPath(directory);
  std::error_code error;
  // A host path alone does not prove that the directory is there, so it is looked up as well. The
  // test for no path comes first because *host may not be read without one.
  if (!host || !std::filesystem::is_directory(*host, error)) {
    const std::string drive = UnsetDriveNote(door.platform.environment, directory);
    report.Fault(label + ": upload directory " + directory + " -> " + (host ? *host : "(no such directory)") +
                 " does not exist" + (drive.empty() ? "" : " (" + drive + ")") +
                 "; every upload logged there would count as gone");
    return;
  }
  report.Ok(label + ": upload directory " + directory + " -> " + *host + ", " +
            Counted(CountFiles(*host), "file", "files"));
}

}  // namespace

void CheckConferences(Door& door, CheckReport& report) {
  const std::string name = door.flags.homeDirectory + "CONFER.CFG";
  std::optional<int64_t> entries = ConferenceFileSize(door, name, report);
  // Without a count the reason is already in the report, so nothing is added here.
  if (!entries) return;
  for (int number = 1; number <= *entries && number <= kHighestConference; ++number) {
    // Each read replaces door.conference, so the check has to follow its own read before the next
    // one. Conferences are numbered from 1, and a list with no whole entry skips the loop.
    ReadConference(door, static_cast<uint8_t>(number));
    CheckUploadDirectory(door, number, report);
  }
}

}  // namespace quillbrook::home_check
