/*
 * Only isatty's 1 counts, so a bad descriptor is no terminal.
 */
#include "platform/screen/terminal_descriptor.h"

#include <unistd.h>

namespace quillbrook {

bool IsTerminal(int fd) { return isatty(fd) == 1; }

}  // namespace quillbrook
