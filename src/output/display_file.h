#pragma once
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

// Shows a display file line by line through the output path, found by its
// name or with ".ANS", ".ASC" or ".PCB" added; with withMore, pauses with
// "More? [Y/n] " after every PageLength - 1 lines. False when no such file
// could be opened (nothing was shown).
bool ShowDisplayFile(Door& door, std::string_view name, bool withMore);

// The file a display file's name shows: the name itself (its first 79
// characters), else with ".ANS", ".ASC" or ".PCB", whichever exists first.
std::optional<std::string> FindDisplayFile(FileSystem& files, std::string_view name);

enum class MoreAnswer { kGoOn, kStop, kEscape };
// "More? [Y/n] " until the key is Enter, Y or N, in either case, then the
// prompt is erased; other keys are ignored. With localEscape, Esc from the
// local keyboard is an answer too.
MoreAnswer AskMore(Door& door, bool localEscape);

}  // namespace quillbrook
