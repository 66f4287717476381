#pragma once
// The BBS's records as the run keeps them: loaded at start-up into the
// caller, the board and the switches the drop file settles, the conference
// read last, and the drop file written back at the end.
#include <optional>
#include <string>

#include "records/board.h"

namespace quillbrook {

struct Door;

// The drop file gives the door's caller, its ANSI and local switches and its
// minutes; the system configuration gives the door's board, made from an
// empty record with the `unconfigured` colours when it is not read. Why one
// was not read is kept for standard error.
void LoadDropFile(Door& door);
void LoadSystemConfig(Door& door, const BoardColours& unconfigured = {});

// Writes the door's changes into the drop file when it was read: the
// caller's remaining minutes and what the sysop console changed. When that
// fails, gives the line that tells the sysop which file was not written,
// why, and what was not saved.
std::optional<std::string> WriteBackRecords(Door& door);

// Loads the entry of a conference into the door's conference.
void ReadConference(Door& door, uint8_t number);

// For a tally of an upload log that holds records: a conference list that
// is not there is told on standard error, with what it costs the report.
void TellOfMissingConferenceList(Door& door);

}  // namespace quillbrook
