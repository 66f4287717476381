#pragma once
// The door's standard input and output as the caller's line, whatever they
// are (a tty, a socket, a pipe pair: End). The BBS owns the connection: the
// door never closes the descriptors, has no DTR of its own, and a hang-up
// gives the line back and closes the door's standard output and input.
#include <utility>

namespace quillbrook {

// Closing 0 and 1 outright would let the next file the door opens take
// their numbers; /dev/null holds them instead.
void ReleaseStandardIo(int inFd, int outFd);

template <typename End>
class LinuxStdioEnd final : public End {
 public:
  template <typename... Args>
  explicit LinuxStdioEnd(Args&&... args) : End(std::forward<Args>(args)...) {}

  void Close() override {}
  bool SwitchDtr(bool) override { return false; }
  bool HangUp() override {
    this->GiveBack();
    ReleaseStandardIo(this->InFd(), this->OutFd());
    return true;
  }
  bool SharesStandardIo() const override { return true; }
};

}  // namespace quillbrook
