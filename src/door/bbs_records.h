#pragma once
#include <string>

namespace quillbrook {

struct Door;

std::string DropFileName(const Door& door);
std::string SystemConfigName(const Door& door);

// Each loads the first record of its file, or leaves it unread when the file
// is missing, cannot be opened, or is shorter than one record.
void LoadDropFile(Door& door);
void LoadSystemConfig(Door& door);

// Writes back whichever records were read; the drop file carries the
// caller's remaining minutes. Failures are silent.
void WriteBackRecords(Door& door);

}  // namespace quillbrook
