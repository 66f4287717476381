#pragma once
// The records module: the BBS's drop file, system configuration and
// conference entries are read here into the door's plain structs (the
// caller, the board, a conference), and the door's own fields are written
// back into the drop file here. Nothing else knows where a field lies.
#include <optional>
#include <string>

#include "door/board.h"
#include "door/caller.h"
#include "door/conference_entry.h"
#include "door/records.h"

namespace quillbrook {

struct Door;

// For a drop file missing for this node: "; this is node 2; drop files
// there: PCEDOOR.DA1", or that no node has one. Empty when it is there.
std::string WhereTheNodesAre(Door& door);
std::string DropFileName(const Door& door);
std::string SystemConfigName(const Door& door);

// Each loads the first record of its file, or leaves it unread when the file
// is missing, cannot be opened, or is shorter than one record. The drop file
// gives the door's caller, its ANSI and local switches and its minutes; the
// system configuration gives the door's board, which is made all the same
// from an empty record with the `unconfigured` colours when it is not read.
void LoadDropFile(Door& door);
void LoadSystemConfig(Door& door, const BoardColours& unconfigured = {});

Caller CallerFromRecord(const DropFileRecord& drop);
Board BoardFromRecord(const SystemConfigRecord& config);
// Into `entry` in place: the tally reads one for every record of its log.
void ReadConferenceEntry(const ConferenceRecord& record, ConferenceEntry& entry);

// Writes the door's changes into the drop file when it was read: the
// caller's remaining minutes and what the sysop console changed, into the
// record as it is on disk by then, so that what the BBS changed in it
// during the call stays. When that fails, gives the line that tells the
// sysop which file was not written, why, and what was not saved.
std::optional<std::string> WriteBackRecords(Door& door);

}  // namespace quillbrook
