/*
 * Reads one conference's entry from the conference list into the door, and tells the sysop when
 * that list is missing. ReadConference treats a file it cannot open as no entry, but raises a
 * run-time error for a failed or short read.
 */
#include "door/conference.h"

#include <string>

#include "door/bbs_records.h"
#include "door/door.h"
#include "door/file_problem.h"
#include "door/local_message.h"
#include "door/share_mode.h"
#include "platform/system/program_end.h"

namespace quillbrook {

namespace {

constexpr std::string_view kConferenceListName = "CONFER.CFG";

// The file's name, built where it costs no allocation for any usual home.
class ConferenceFileName {
 public:
  explicit ConferenceFileName(const std::string& homeDirectory) {
    // CONFER.CFG has 10 characters, so a home directory of up to 246 fits the 256-byte buffer; a
    // longer one goes to the string.
    if (homeDirectory.size() + kConferenceListName.size() <= sizeof inPlace_) {
      homeDirectory.copy(inPlace_, homeDirectory.size());
      kConferenceListName.copy(inPlace_ + homeDirectory.size(), kConferenceListName.size());
      name_ = std::string_view(inPlace_, homeDirectory.size() + kConferenceListName.size());
    } else {
      long_ = homeDirectory + std::string(kConferenceListName);
      name_ = long_;
    }
  }
  std::string_view Name() const { return name_; }

 private:
  // name_ points into this object's own storage, so the object must stay where it was built for as
  // long as the name is used. The buffer has no terminating zero; its length is held by the view.
  char inPlace_[256];
  std::string long_;
  std::string_view name_;
};

}  // namespace

void ReadConference(Door& door, uint8_t number) {
  // A number above the count returns before the file is touched and leaves door.conference as it
  // was.
  if (number > kConferenceCount) return;
  SetShareMode(door, true, false);
  const ConferenceFileName name(door.flags.homeDirectory);
  // Conference 0 reads the entry of conference 1. Positioning past the end
  // is no failure; the read that follows is.
  const uint64_t index = number > 1 ? number - 1 : 0;
  ConferenceRecord entry{ConferenceRecord::Unfilled{}};  // used only once read whole
  RecordRead read;
  // Only opening is retried. Once an attempt has opened the file the loop ends, whether or not the
  // read succeeded.
  for (int attempt = 0; attempt < kRecordFileAttempts && !read.opened; ++attempt) {
    // The offset is counted in whole records: conference 3 has index 2 and starts after two of
    // them.
    read = door.platform.files.ReadRecord(name.Name(), door.recordOpenMode, index * ConferenceRecord::kSize,
                                          entry.bytes.data(), ConferenceRecord::kSize);
  }
  if (!read.opened) return;
  // The read's own error is raised ahead of the length test, so a failure is not reported as
  // reading past the end.
  if (read.failed) RaiseRunTimeError(read.dosError);
  if (read.bytes < ConferenceRecord::kSize) RaiseRunTimeError(dos_error::kReadPastEnd);
  ReadConferenceEntry(entry, door.conference);
}

// Looks only at whether the file exists and reads nothing from it, so a list that is present but
// short passes without a message.
void TellOfMissingConferenceList(Door& door) {
  FileSystem& files = door.platform.files;
  const std::string name = door.flags.homeDirectory + std::string(kConferenceListName);
  if (files.FileExists(name)) return;
  TellSysop(door, "no conference list: " + NameAndHostPath(files, name) + ": " +
                      WhyNotFound(files, door.platform.environment, name) +
                      "; the report's rows have no conference names and every upload counts as gone");
}

}  // namespace quillbrook
