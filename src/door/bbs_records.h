#pragma once
#include <optional>
#include <string>

namespace quillbrook {

struct Door;

std::string DropFileName(const Door& door);
std::string SystemConfigName(const Door& door);

// Each loads the first record of its file, or leaves it unread when the file
// is missing, cannot be opened, or is shorter than one record.
void LoadDropFile(Door& door);
void LoadSystemConfig(Door& door);

// Writes the door's changes into the drop file when it was read: the
// caller's remaining minutes and what the sysop console changed, into the
// record as it is on disk by then, so that what the BBS changed in it
// during the call stays. When that fails, gives the line that tells the
// sysop which file was not written, why, and what was not saved.
std::optional<std::string> WriteBackRecords(Door& door);

}  // namespace quillbrook
