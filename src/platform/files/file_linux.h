#pragma once
// One open host file behind the door's File interface. It owns the
// descriptor; closing it (or destroying the object) drops the sharing lock
// that Open took on its open file description. The position is kept here
// and every transfer names it (pread, pwrite), so positioning costs no
// system call of its own.
#include <sys/types.h>

#include "platform/files/files.h"

namespace quillbrook {

class LinuxFile : public File {
 public:
  explicit LinuxFile(int fd);
  ~LinuxFile() override;
  LinuxFile(const LinuxFile&) = delete;
  LinuxFile& operator=(const LinuxFile&) = delete;

  long Read(uint8_t* buffer, size_t count) override;
  // All of the data or -1: a write that stops part way (disk full) fails.
  long Write(const uint8_t* data, size_t count) override;
  bool Seek(uint64_t offset) override;
  int64_t Position() override;
  int64_t Size() override;
  bool Close() override;
  uint8_t LastError() const override { return lastError_; }

 private:
  bool Fail(uint8_t dosError);
  bool Succeed();

  int fd_;
  off_t position_ = 0;
  uint8_t lastError_ = 0;
};

}  // namespace quillbrook
