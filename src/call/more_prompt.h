#pragma once
// The More prompt between the pages of a file shown to the caller.
#include <cstdint>
#include <string_view>

namespace quillbrook {

struct Door;

enum class MoreAnswer { kGoOn, kStop, kEscape };
// Whether Esc from the local keyboard answers the prompt.
enum class LocalEscape : uint8_t { kIgnored, kAnswers };
// "More? [Y/n] " until the key is Enter, Y or N, in either case, then the
// prompt is erased; other keys are ignored, and the sysop's Esc unless it
// answers.
MoreAnswer AskMore(Door& door, LocalEscape localEscape);

// Shows a display file as ShowDisplayFile does, pausing with "More? [Y/n] "
// after every pageLength - 1 lines of the caller's; N stops the file there. False when no
// such file could be opened (nothing was shown).
bool ShowDisplayFileWithMore(Door& door, std::string_view name);

}  // namespace quillbrook
