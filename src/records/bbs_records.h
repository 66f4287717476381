#pragma once
// The records module: the BBS's drop file, system configuration and
// conference entries are read here into plain structs (the caller, the
// board, a conference), and the door's own fields are written back into the
// drop file here. Nothing else knows where a field lies. The files are the
// node's in the BBS's home: `home` is PCEXPRESS ending in a backslash, or
// empty for the door's directory.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/files/files.h"
#include "platform/system/clock.h"
#include "platform/system/environment.h"
#include "records/board.h"
#include "records/caller.h"
#include "records/conference_entry.h"
#include "records/records.h"

namespace quillbrook {

// For a drop file missing for this node: "; this is node 2; drop files
// there: PCEDOOR.DA1", or that no node has one. Empty when it is there.
std::string WhereTheNodesAre(FileSystem& files, const std::string& home, uint8_t node);
std::string DropFileName(const std::string& home, uint8_t node);
std::string SystemConfigName(const std::string& home, uint8_t node);

// Each loads the first record of its file, or leaves it unread when the file
// is missing, cannot be opened, or is shorter than one record, and gives why
// it was not read, for the sysop: the file and what was wrong with it (for
// the drop file, where the nodes' drop files are); empty when it was read.
// The system configuration gives the board, which is made all the same from
// an empty record with the `unconfigured` colours when it is not read.
std::string LoadDropFileRecord(FileSystem& files, const Environment& environment, const std::string& home,
                               uint8_t node, DropFileRecord& record);
std::string LoadBoard(FileSystem& files, const Environment& environment, const std::string& home, uint8_t node,
                      const BoardColours& unconfigured, Board& board);

Caller CallerFromRecord(const DropFileRecord& drop);
Board BoardFromRecord(const SystemConfigRecord& config);
// Into `entry` in place: the tally reads one for every record of its log.
void ReadConferenceEntry(const ConferenceRecord& record, ConferenceEntry& entry);

// What the door changes of the drop file: the minutes left when the door
// keeps the time, and the fields the sysop console may change.
struct DropFileChanges {
  std::optional<int16_t> minutesLeft;
  uint16_t securityLevel = 0;
  uint8_t killUser = 0, vip = 0;
};

struct WriteBackResult {
  // The line that tells the sysop which file was not written, why, and what
  // was not saved; none when it was written (or nothing was to be).
  std::optional<std::string> notWritten;
  std::optional<int16_t> minutesWritten;  // the minutes put in the drop file
};

// Writes the door's changes into the drop file `asRead` was loaded from:
// the minutes, and the console's fields where they differ from `asRead`,
// into the record as it is on disk by then, so that what the BBS changed in
// it during the call stays.
WriteBackResult WriteBackDropFile(FileSystem& files, Clock& clock, const std::string& home, uint8_t node,
                                  const DropFileRecord& asRead, const DropFileChanges& changes);

}  // namespace quillbrook
