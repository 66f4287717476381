#pragma once

namespace quillbrook {

// Blocks until fd is readable or timeoutMs have passed; true when readable.
bool WaitReadable(int fd, int timeoutMs);

}  // namespace quillbrook
