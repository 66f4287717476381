#pragma once
// Z-Modem sending on Debian's lrzsz: `sz` found on PATH, or the program
// that QUILLBROOK_SZ names, started without a shell on pipes that the door
// relays to the caller's line.
#include <optional>
#include <string>

#include "platform/system/clock.h"
#include "platform/system/environment.h"
#include "platform/transfer/file_transfer.h"

namespace quillbrook {

class LinuxFileTransfer : public FileTransfer {
 public:
  LinuxFileTransfer(const Environment& environment, Clock& clock)
      : environment_(environment), clock_(clock) {}
  TransferResult Send(SerialLine& line, const std::vector<std::string>& hostPaths,
                      TransferWatch& watch) override;

 private:
  const Environment& environment_;
  Clock& clock_;
};

// The sender's host path: QUILLBROOK_SZ (a path, or a name looked up on
// PATH like "sz"), else sz on PATH; empty when there is no such program.
std::optional<std::string> FindSender(const Environment& environment);

// The Z-Modem cancel: the receiver gives up at five CAN in a row; the
// backspaces take the CANs off a terminal's screen.
constexpr char kZmodemCancel[] =
    "\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18\x08\x08\x08\x08\x08\x08\x08\x08\x08\x08";

}  // namespace quillbrook
