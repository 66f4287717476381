/*
 * Opens record files under a chosen sharing mode, repeating the open until it yields a file or the
 * attempts run out, and turns a failed or short read into a run-time error.
 */
#include "records/share_mode.h"

#include "platform/system/program_end.h"

namespace quillbrook {

uint8_t ShareModeByte(OthersMay others) {
  switch (others) {
    case OthersMay::kReadAndWrite: return open_mode::kReadWrite | open_mode::kDenyNone;
    case OthersMay::kRead: return open_mode::kReadWrite | open_mode::kDenyWrite;
    case OthersMay::kWrite: return open_mode::kReadWrite | open_mode::kDenyRead;
    case OthersMay::kNeither: break;
  }
  // kNeither leaves the switch and lands here, so denying all others is also the fallback.
  return open_mode::kReadWrite | open_mode::kDenyAll;
}

std::unique_ptr<File> OpenWithAttempts(FileSystem& files, std::string_view dosName,
                                       uint8_t openMode, int attempts) {
  return OpenTrying(files, dosName, openMode, attempts).file;
}

OpenResult OpenTrying(FileSystem& files, std::string_view dosName, uint8_t openMode, int attempts) {
  OpenResult result;
  // Each failure overwrites the one before it; with zero attempts the result stays without a file.
  for (int attempt = 0; attempt < attempts && !result.file; ++attempt) result = files.Open(dosName, openMode);
  return result;
}

void ReadExactly(File& file, uint8_t* buffer, size_t count) {
  ReadUpToResult read = ReadUpTo(file, buffer, count);
  // Tested before the count, as a failed read may be short too and its own error number must win.
  if (read.failed) RaiseRunTimeError(file.LastError());
  if (read.bytes < count) RaiseRunTimeError(dos_error::kReadPastEnd);
}

}  // namespace quillbrook
