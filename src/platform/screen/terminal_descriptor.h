#pragma once
// Whether a descriptor is a terminal, told by the terminal itself.

namespace quillbrook {

bool IsTerminal(int fd);

}  // namespace quillbrook
