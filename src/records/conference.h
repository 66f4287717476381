#pragma once
#include <cstdint>
#include <string>

#include "platform/files/files.h"
#include "platform/system/environment.h"
#include "records/conference_entry.h"

namespace quillbrook {

// Loads the entry of a conference from the home's conference file into
// `entry`. Numbers above 200 and a conference file that cannot be opened
// leave it unchanged; a missing entry is run-time error 100.
void LoadConference(FileSystem& files, const std::string& home, uint8_t number, ConferenceEntry& entry);

// For a tally of an upload log that holds records: when the home has no
// conference list, the line that tells the sysop so, with what it costs the
// report (rows without names, every upload counted as gone); empty when it
// is there.
std::string MissingConferenceListNote(FileSystem& files, const Environment& environment, const std::string& home);

}  // namespace quillbrook
