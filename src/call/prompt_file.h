#pragma once
// "@PROMPTFILE:": an animated prompt. The file's first line starts with the
// delay between frames in milliseconds; each further line is a frame, at
// most 60. The frames take turns on the same place until a key comes.
#include <cstdint>
#include <optional>
#include <string_view>

namespace quillbrook {

struct Door;

// Shows nothing when the file is missing, cannot be opened or does not
// start with a number. Frames are printed without macros; between them the
// door sleeps until the next frame is due (a delay of 0 is one clock tick)
// or a key or a byte from the caller comes, which ends the animation and is
// thrown away. The BBS's signals and a caller gone end the door meanwhile;
// and since the animation waits for a key, the watches of a key wait run
// there: the inactivity warning and time-out, the time limit.
void ShowPromptFile(Door& door, std::string_view name);

// The delay at the start of a prompt file's first line: blanks, a sign and
// decimal digits, taken modulo 65536; whatever follows them is skipped.
// Empty when the line does not start with a number.
std::optional<uint16_t> PromptDelay(std::string_view firstLine);

}  // namespace quillbrook
