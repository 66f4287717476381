#pragma once
// Whether a line's descriptor reaches what the door's standard input or
// output reaches: a BBS may hand the caller over on standard I/O, or name
// as the line the very tty or socket that standard I/O is.
#include <string>

#include "platform/line/line_name.h"

namespace quillbrook {

// One file behind both descriptors: the same terminal device, however
// each was opened, or the same socket, pipe or file.
bool SameFileOrDevice(int a, int b);

bool ReachesStandardIo(int fd);

// Whether the line a COM variable names is the door's standard I/O before it
// is opened: "stdio", a descriptor that is standard input or output, or the
// path of the very terminal standard I/O is. Such a line is the caller's, so
// standard I/O can be neither the sysop's screen nor the sysop's keyboard.
bool NamesStandardIo(const LineName& line);

// Whether a descriptor reaches the line a COM variable names: for stdio,
// standard input or output.
bool LineReaches(const LineName& line, int fd);

// Where to write to a caller whose line is standard I/O, before the line is
// opened: standard output where it reaches the line, else the line's own
// descriptor (a socket on standard input); -1 for a line that is not
// standard I/O, or a tty that only standard input reaches.
int CallerDescriptorOnStandardIo(const LineName& line);

// One write of the text, only if the descriptor takes it now; a socket is
// written without SIGPIPE. The door never waits for such a word.
void WriteWithoutWaiting(int fd, const std::string& text);

}  // namespace quillbrook
