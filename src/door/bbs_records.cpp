#include "door/bbs_records.h"

#include "door/door.h"
#include "door/share_mode.h"
#include "input/time_remaining.h"

namespace quillbrook {

namespace {

std::string PerNodeName(const Door& door, const char* stem) {
  return door.flags.homeDirectory + stem + static_cast<char>('0' + door.flags.nodeNumber);
}

// The whole record or nothing: a file shorter than a record is not read.
template <typename Record>
bool LoadRecord(Door& door, const std::string& name, Record& record) {
  FileSystem& files = door.platform.files;
  if (!files.FileExists(name)) return false;
  SetShareMode(door, true, false);
  auto file = OpenWithAttempts(files, name, door.recordOpenMode, kRecordFileAttempts);
  if (!file) return false;
  Record loaded;
  size_t done = ReadUpTo(*file, loaded.bytes.data(), Record::kSize).bytes;
  file->Close();
  if (done < Record::kSize) return false;
  record = loaded;
  return true;
}

// A write that stops part way (a full disk) must not leave half a record,
// least of all half of the minutes field: the bytes the file held before are
// put back.
template <typename Record>
void WriteRecord(Door& door, const std::string& name, const Record& record) {
  auto file = OpenWithAttempts(door.platform.files, name, door.recordOpenMode,
                               kRecordFileAttempts);
  if (!file) return;
  Record before;
  // As many bytes of the record as the file holds, up to a whole record.
  size_t held = ReadUpTo(*file, before.bytes.data(), Record::kSize).bytes;
  if (file->Seek(0) && file->Write(record.bytes.data(), Record::kSize) < 0 && held > 0 &&
      file->Seek(0)) {
    file->Write(before.bytes.data(), held);
  }
  file->Close();
}

}  // namespace

std::string DropFileName(const Door& door) { return PerNodeName(door, "PCEDOOR.DA"); }
std::string SystemConfigName(const Door& door) { return PerNodeName(door, "EXPRESS.CF"); }

void LoadDropFile(Door& door) {
  if (!LoadRecord(door, DropFileName(door), door.drop)) return;
  DoorFlags& flags = door.flags;
  flags.ansiOn = door.drop.Byte(drop_field::kAnsiCaller) != 0;
  flags.localMode = door.drop.Byte(drop_field::kLocalCall) != 0;
  flags.timeLimitOn = true;
  door.callTime.timeAllowed = door.drop.Integer(drop_field::kMinutesLeft);
  LocalTime now = door.platform.clock.Now();
  door.callTime.startHour = now.hour;
  door.callTime.startMinute = now.minute;
  flags.dropFileRead = true;
}

void LoadSystemConfig(Door& door) {
  if (LoadRecord(door, SystemConfigName(door), door.config)) door.flags.configRead = true;
}

void WriteBackRecords(Door& door) {
  if (door.flags.dropFileRead) {
    SetShareMode(door, false, false);
    if (door.flags.timeLimitOn) {
      door.drop.SetInteger(drop_field::kMinutesLeft,
                           TimeRemaining(door.callTime, door.platform.clock.Now()));
    }
    WriteRecord(door, DropFileName(door), door.drop);
  }
  if (door.flags.configRead) {
    SetShareMode(door, false, false);
    WriteRecord(door, SystemConfigName(door), door.config);
  }
}

}  // namespace quillbrook
