#pragma once
#include <memory>
#include <string_view>

#include "platform/files/files.h"

namespace quillbrook {

struct Door;

// Display and prompt files are opened for reading while other programs may
// read them too but not write them, with the BBS files' quick retries.
// Empty when every attempt failed.
std::unique_ptr<File> OpenSharedRead(Door& door, std::string_view dosName);

// Shows a display file line by line through the output path, found by its
// name or with ".ANS", ".ASC" or ".PCB" added; with withMore, pauses with
// "More? [Y/n] " after every PageLength - 1 lines. False when no such file
// could be opened (nothing was shown).
bool ShowDisplayFile(Door& door, std::string_view name, bool withMore);

}  // namespace quillbrook
