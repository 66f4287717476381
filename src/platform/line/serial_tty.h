#pragma once
// The tty side of a line: termios settings and the modem lines.
#include <termios.h>

namespace quillbrook {

// The settings found with the line processing a door cannot have switched
// off: echo, canonical input, CR/LF translation and output processing, and
// the keys that would turn a caller's byte into a signal or a flow stop.
// Speed, framing, parity handling, CLOCAL and HUPCL stay as found.
termios DoorTtySettings(const termios& found);

bool ReadTtySettings(int fd, termios& settings);
bool ApplyTtySettings(int fd, const termios& settings);

// False on a tty without modem lines (a pty) and on anything else.
bool HasModemLines(int fd);
bool CarrierDetect(int fd);
// bit is TIOCM_DTR or TIOCM_RTS.
void SetModemLine(int fd, int bit, bool on);

// Bytes the kernel still holds to send; 0 where it cannot say.
int KernelOutputQueue(int fd);

}  // namespace quillbrook
