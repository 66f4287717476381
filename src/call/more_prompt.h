#pragma once
// The More prompt between the pages of a file shown to the caller.
#include <string_view>

namespace quillbrook {

struct Door;

enum class MoreAnswer { kGoOn, kStop, kEscape };
// "More? [Y/n] " until the key is Enter, Y or N, in either case, then the
// prompt is erased; other keys are ignored. With localEscape, Esc from the
// local keyboard is an answer too.
MoreAnswer AskMore(Door& door, bool localEscape);

// Shows a display file as ShowDisplayFile does, pausing with "More? [Y/n] "
// after every pageLength - 1 lines of the caller's; N stops the file there. False when no
// such file could be opened (nothing was shown).
bool ShowDisplayFileWithMore(Door& door, std::string_view name);

}  // namespace quillbrook
