#pragma once
// The first ending the door decides on is the one the BBS sees. What
// happens on the way out (a SIGHUP while the expiry text is printed, a
// SIGTERM while a program is stopped) still cuts the way short, but never
// changes the exit code.
namespace quillbrook {

struct Door;

// Decides on this exit code unless an ending was decided before; gives the
// exit code that stands.
int DecideEnding(Door& door, int exitCode);

// Ends the door with the exit code that stands once this one is decided.
[[noreturn]] void EndProgram(Door& door, int exitCode);

}  // namespace quillbrook
