/*
 * Turns positioned system calls into File results. Each operation first refuses a closed
 * descriptor with kBadHandle, then ends through Fail or Succeed, so LastError speaks of the latest
 * operation alone. Read and Write move the shared position_ on by the bytes transferred, while
 * Seek only sets it.
 */
#include "platform/files/file_linux.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/files/dos_error_linux.h"
#include "platform/system/program_end.h"

namespace quillbrook {


LinuxFile::LinuxFile(int fd) : fd_(fd) {}

LinuxFile::~LinuxFile() {
  if (fd_ >= 0) close(fd_);
}

bool LinuxFile::Fail(uint8_t dosError) {
  lastError_ = dosError;
  return false;
}

bool LinuxFile::Succeed() {
  lastError_ = 0;
  return true;
}

long LinuxFile::Read(uint8_t* buffer, size_t count) {
  // The comma drops Fail's false and returns -1; false itself would become 0, which means the end
  // of the file.
  if (fd_ < 0) return Fail(dos_error::kBadHandle), -1;
  ssize_t got;
  do {
    got = pread(fd_, buffer, count, position_);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return Fail(DosTransferError(errno, kDosReadFault)), -1;
  position_ += got;
  Succeed();
  return static_cast<long>(got);
}

long LinuxFile::Write(const uint8_t* data, size_t count) {
  if (fd_ < 0) return Fail(dos_error::kBadHandle), -1;
  size_t written = 0;
  while (written < count) {
    ssize_t put = pwrite(fd_, data + written, count - written, position_);
    if (put < 0 && errno == EINTR) continue;
    // What was already written stays, and position_ stays behind it: a failure after 300 of 512
    // bytes leaves it 300 further on.
    if (put < 0) return Fail(DosTransferError(errno, kDosWriteFault)), -1;
    // Without this, a write that moves nothing would repeat the loop forever.
    if (put == 0) return Fail(dos_error::kWriteError), -1;
    written += static_cast<size_t>(put);
    position_ += put;
  }
  Succeed();
  return static_cast<long>(written);
}

bool LinuxFile::Seek(uint64_t offset) {
  if (fd_ < 0) return Fail(dos_error::kBadHandle);
  if (offset > static_cast<uint64_t>(INT64_MAX)) return Fail(kDosSeekError);
  position_ = static_cast<off_t>(offset);
  return Succeed();
}

int64_t LinuxFile::Position() {
  if (fd_ < 0) return Fail(dos_error::kBadHandle), -1;
  Succeed();
  return position_;
}

int64_t LinuxFile::Size() {
  if (fd_ < 0) return Fail(dos_error::kBadHandle), -1;
  struct stat status;
  if (fstat(fd_, &status) != 0) return Fail(DosErrorFromErrno(errno)), -1;
  Succeed();
  return status.st_size;
}

bool LinuxFile::Close() {
  if (fd_ < 0) return Fail(dos_error::kBadHandle);
  int fd = fd_;
  // Cleared before closing, so the destructor cannot close the same number again after it has gone
  // to another file.
  fd_ = -1;
  // The descriptor is gone even when close reports an error: never retry.
  if (close(fd) != 0 && errno != EINTR) return Fail(DosTransferError(errno, kDosWriteFault));
  return Succeed();
}

}  // namespace quillbrook
