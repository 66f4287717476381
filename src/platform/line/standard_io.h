#pragma once
// Whether a line's descriptor reaches what the door's standard input or
// output reaches: a BBS may hand the caller over on standard I/O, or name
// as the line the very tty or socket that standard I/O is.
namespace quillbrook {

// One file behind both descriptors: the same terminal device, however
// each was opened, or the same socket, pipe or file.
bool SameFileOrDevice(int a, int b);

bool ReachesStandardIo(int fd);

}  // namespace quillbrook
