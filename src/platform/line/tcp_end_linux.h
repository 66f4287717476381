#pragma once
// A TCP connection that the BBS has not corked itself. The door corks it
// while it holds it: the partial segment at the end of a print waits for
// the next print, so that a screen of lines reaches the caller in full
// segments; every wait, drain and SendPending pushes it out. The connection
// goes back to the BBS uncorked, with the BBS's own TCP_NODELAY.
#include "platform/line/socket_end_linux.h"

namespace quillbrook {

class LinuxTcpEnd : public LinuxSocketEnd {
 public:
  using LinuxSocketEnd::LinuxSocketEnd;

  ssize_t Write(const iovec* pieces, int count) override;
  void Push() override;

 protected:
  void Took() override;
  void GivingBack() override;

 private:
  void SetCork(bool on);
  void SetNoDelay(bool taking);

  bool corkedBytes_ = false;  // written since the last push
  int foundNoDelay_ = 0;
};

// True for a TCP connection that is not corked; other sockets do not know
// the option.
bool Corkable(int fd);

}  // namespace quillbrook
