#include "door/conference.h"

#include "door/bbs_records.h"
#include "door/door.h"
#include "door/file_problem.h"
#include "door/local_message.h"
#include "door/share_mode.h"
#include "platform/system/program_end.h"

namespace quillbrook {

namespace {

constexpr std::string_view kConferenceListName = "CONFER.CFG";

}  // namespace

void ReadConference(Door& door, uint8_t number) {
  if (number > kConferenceCount) return;
  SetShareMode(door, true, false);
  auto file = OpenWithAttempts(door.platform.files, door.flags.homeDirectory + std::string(kConferenceListName),
                               door.recordOpenMode, kRecordFileAttempts);
  if (!file) return;
  // Conference 0 reads the entry of conference 1.
  uint64_t index = number > 1 ? number - 1 : 0;
  ConferenceRecord entry;
  // Positioning past the end is no failure; the read that follows is.
  // An early return by error closes the file through its destructor.
  if (!file->Seek(index * ConferenceRecord::kSize)) RaiseRunTimeError(file->LastError());
  ReadExactly(*file, entry.bytes.data(), ConferenceRecord::kSize);
  file->Close();
  ReadConferenceEntry(entry, door.conference);
}

void TellOfMissingConferenceList(Door& door) {
  FileSystem& files = door.platform.files;
  const std::string name = door.flags.homeDirectory + std::string(kConferenceListName);
  if (files.FileExists(name)) return;
  TellSysop(door, "no conference list: " + NameAndHostPath(files, name) + ": " +
                      WhyNotFound(files, door.platform.environment, name) +
                      "; the report's rows have no conference names and every upload counts as gone");
}

}  // namespace quillbrook
