#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/files.h"

namespace quillbrook {

struct Door;

// Display and prompt files are opened for reading while other programs may
// read them too but not write them, with the BBS files' quick retries.
// Empty when every attempt failed.
std::unique_ptr<File> OpenSharedRead(Door& door, std::string_view dosName);

// Asked at the end of a display file's page when more lines follow: true
// to go on with the next page, false to stop the file there.
using NextPage = std::function<bool()>;

// Shows a display file line by line through the output path, found by its
// name or with ".ANS", ".ASC" or ".PCB" added; with nextPage, asks it after
// every pageLength - 1 lines of the caller's. False when no such file could be opened
// (nothing was shown).
bool ShowDisplayFile(Door& door, std::string_view name, const NextPage& nextPage = {});

// The file a display file's name shows: the name itself (its first 79
// characters), else with ".ANS", ".ASC" or ".PCB", whichever exists first.
std::optional<std::string> FindDisplayFile(FileSystem& files, std::string_view name);

}  // namespace quillbrook
