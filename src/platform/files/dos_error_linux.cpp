/*
 * Turns errno values into DOS error numbers through one switch; a failed transfer goes through it
 * too, unless the errno is EIO.
 */
#include "platform/files/dos_error_linux.h"

#include <cerrno>

#include "platform/system/program_end.h"

namespace quillbrook {

uint8_t DosErrorFromErrno(int errnoValue) {
  switch (errnoValue) {
    case ENOENT: return dos_error::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return dos_error::kPathNotFound;
    case EMFILE:
    case ENFILE: return dos_error::kTooManyOpenFiles;
    case EBADF: return dos_error::kBadHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return dos_error::kWriteError;
    // Values without a case, EACCES, EPERM and 0 among them, end here as access denied.
    default: return dos_error::kAccessDenied;
  }
}

uint8_t DosTransferError(int errnoValue, uint8_t faultNumber) {
  return errnoValue == EIO ? faultNumber : DosErrorFromErrno(errnoValue);
}

}  // namespace quillbrook
