#include "door/conference.h"

#include "door/bbs_records.h"
#include "door/door.h"
#include "door/share_mode.h"
#include "platform/system/program_end.h"

namespace quillbrook {

void ReadConference(Door& door, uint8_t number) {
  if (number > kConferenceCount) return;
  SetShareMode(door, true, false);
  auto file = OpenWithAttempts(door.platform.files, door.flags.homeDirectory + "CONFER.CFG",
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

}  // namespace quillbrook
