#pragma once
#include <string_view>

namespace quillbrook {

// Writes all of the bytes to the descriptor, waiting while it is full. False
// when the descriptor fails (a closed terminal or pipe); the rest is dropped.
bool WriteAllToFd(int fd, std::string_view bytes);

}  // namespace quillbrook
