/*
 * Wraps the termios and modem-line calls on a tty descriptor; the queries report a failed call as
 * false or 0.
 */
#include "platform/line/serial_tty.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace quillbrook {

termios DoorTtySettings(const termios& found) {
  termios settings = found;
  settings.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
  settings.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON | IXOFF | IXANY | BRKINT);
  settings.c_oflag &= ~OPOST;
  // With ICANON off, a blocking read returns once one byte is there, with no timer.
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

bool ReadTtySettings(int fd, termios& settings) { return tcgetattr(fd, &settings) == 0; }

bool ApplyTtySettings(int fd, const termios& settings) {
  while (tcsetattr(fd, TCSANOW, &settings) != 0) {
    // A signal may interrupt the call, so EINTR tries again; any other error gives up.
    if (errno != EINTR) return false;
  }
  return true;
}

bool HasModemLines(int fd) {
  int bits = 0;
  return ioctl(fd, TIOCMGET, &bits) == 0;
}

bool CarrierDetect(int fd) {
  int bits = 0;
  if (ioctl(fd, TIOCMGET, &bits) != 0) return false;
  return (bits & TIOCM_CD) != 0;
}

// TIOCMBIS and TIOCMBIC touch only the bits given, so switching DTR leaves RTS as it was.
void SetModemLine(int fd, int bit, bool on) { ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bit); }

int KernelOutputQueue(int fd) {
  int queued = 0;
  if (ioctl(fd, TIOCOUTQ, &queued) != 0) return 0;
  return queued;
}

}  // namespace quillbrook
