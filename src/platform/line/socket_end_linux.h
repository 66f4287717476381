#pragma once
// A socket as the caller's line: written with MSG_NOSIGNAL, and hung up by
// shutting it down, so that the BBS's copy of it ends too (closing the
// door's copy alone would not end the call).
#include "platform/line/descriptor_end_linux.h"

namespace quillbrook {

class LinuxSocketEnd : public LinuxDescriptorEnd {
 public:
  using LinuxDescriptorEnd::LinuxDescriptorEnd;

  ssize_t Write(const iovec* pieces, int count) override;
  bool HangUp() override;
};

}  // namespace quillbrook
