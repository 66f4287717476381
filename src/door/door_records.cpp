/*
 * Fills the door from the BBS's records and, at the end, hands the changes back. LoadDropFile
 * keeps the record as loaded in dropAsRead and raises dropFileRead last; WriteBackRecords does
 * nothing without that flag and passes the same record on with the new values, so the load has to
 * come first.
 */
#include "door/door_records.h"

#include "door/door.h"
#include "door/local_screen.h"
#include "door/time_remaining.h"
#include "records/bbs_records.h"
#include "records/conference.h"

namespace quillbrook {

void LoadDropFile(Door& door) {
  door.dropFileMissing = LoadDropFileRecord(door.platform.files, door.platform.environment,
                                            door.flags.homeDirectory, door.flags.nodeNumber, door.dropAsRead);
  // After a failed read the caller, the switches and the call time keep what they held before.
  if (!door.dropFileMissing.empty()) return;
  door.caller = CallerFromRecord(door.dropAsRead);
  DoorFlags& flags = door.flags;
  flags.ansiOn = door.caller.ansi;
  flags.localMode = door.caller.localCall;
  flags.timeLimitOn = true;
  door.callTime.timeAllowed = door.caller.minutesLeft;
  // The allowed minutes count from this moment: TimeRemaining later subtracts the clock time
  // passed since this start.
  LocalTime now = door.platform.clock.Now();
  door.callTime.startHour = now.hour;
  door.callTime.startMinute = now.minute;
  flags.dropFileRead = true;
}

void LoadSystemConfig(Door& door, const BoardColours& unconfigured) {
  door.configMissing = LoadBoard(door.platform.files, door.platform.environment, door.flags.homeDirectory,
                                 door.flags.nodeNumber, unconfigured, door.board);
  if (door.configMissing.empty()) door.flags.configRead = true;
}

std::optional<std::string> WriteBackRecords(Door& door) {
  if (!door.flags.dropFileRead) return std::nullopt;
  DropFileChanges changes;
  // Minutes are handed over only while the time limit is on; past the limit the value is negative.
  if (door.flags.timeLimitOn) changes.minutesLeft = TimeRemaining(door.callTime, door.platform.clock.Now());
  changes.securityLevel = door.caller.securityLevel;
  changes.killUser = door.caller.killUser;
  changes.vip = door.caller.vip;
  WriteBackResult result = WriteBackDropFile(door.platform.files, door.platform.clock, door.flags.homeDirectory,
                                             door.flags.nodeNumber, door.dropAsRead, changes);
  // Without written minutes an earlier value stays as it was.
  if (result.minutesWritten) door.minutesWrittenBack = result.minutesWritten;
  return result.notWritten;
}

void ReadConference(Door& door, uint8_t number) {
  LoadConference(door.platform.files, door.flags.homeDirectory, number, door.conference);
}

void TellOfMissingConferenceList(Door& door) {
  const std::string note =
      MissingConferenceListNote(door.platform.files, door.platform.environment, door.flags.homeDirectory);
  if (!note.empty()) TellSysop(door.platform.errors, note);
}

}  // namespace quillbrook
