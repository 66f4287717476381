#pragma once
#include <cstdint>

namespace quillbrook {

struct Door;

// Loads the entry of a conference into the door's conference. Numbers above
// 200 and a conference file that cannot be opened leave it unchanged; a
// missing entry is run-time error 100.
void ReadConference(Door& door, uint8_t number);

// For a tally of an upload log that holds records: a conference list that
// is not there is told on standard error, once, with what it costs the
// report (rows without names, every upload counted as gone). The report
// itself stays as the missing list makes it.
void TellOfMissingConferenceList(Door& door);

}  // namespace quillbrook
