/*
 * Reads the node's drop file and system configuration into the door. Both go through LoadRecord,
 * which reports whether a whole record was read; only then are the flags and call times that
 * depend on it set.
 */
#include "door/bbs_records.h"

#include "door/door.h"
#include "door/share_mode.h"

namespace quillbrook {

namespace {

// Nothing is put between the directory and the stem, so homeDirectory must bring its own trailing
// separator. Node 2 gives a name ending in PCEDOOR.DA2.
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
  // Reading into a local record keeps the caller's record unchanged when the file turns out short.
  Record loaded;
  size_t done = ReadUpTo(*file, loaded.bytes.data(), Record::kSize).bytes;
  file->Close();
  if (done < Record::kSize) return false;
  record = loaded;
  return true;
}

}  // namespace

std::string DropFileName(const Door& door) { return PerNodeName(door, "PCEDOOR.DA"); }
std::string SystemConfigName(const Door& door) { return PerNodeName(door, "EXPRESS.CF"); }

// When the read fails, the door's flags, times and records stay as they were, and dropFileRead is
// not set.
void LoadDropFile(Door& door) {
  if (!LoadRecord(door, DropFileName(door), door.drop)) return;
  // A second copy keeps the record as it was read, apart from later changes to door.drop.
  door.dropAsRead = door.drop;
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

}  // namespace quillbrook
