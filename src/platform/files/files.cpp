/*
 * Builds a one-shot record read on the File interface: open, seek, gather short reads until the
 * count is met, close.
 */
#include "platform/files/files.h"

namespace quillbrook {

ReadUpToResult ReadUpTo(File& file, uint8_t* buffer, size_t count) {
  ReadUpToResult result;
  while (result.bytes < count) {
    long got = file.Read(buffer + result.bytes, count - result.bytes);
    if (got <= 0) {
      // Zero is the end of the file, so fewer bytes with failed unset is an ordinary result.
      result.failed = got < 0;
      break;
    }
    result.bytes += static_cast<size_t>(got);
  }
  return result;
}

RecordRead FileSystem::ReadRecord(std::string_view dosName, uint8_t dosOpenMode, uint64_t offset, uint8_t* buffer,
                                  size_t count) {
  RecordRead result;
  OpenResult opened = Open(dosName, dosOpenMode);
  if (!opened.file) {
    result.dosError = opened.dosError;
    return result;
  }
  result.opened = true;
  File& file = *opened.file;
  if (!file.Seek(offset)) {
    result.failed = true;
  } else {
    const ReadUpToResult read = ReadUpTo(file, buffer, count);
    result.bytes = read.bytes;
    result.failed = read.failed;
  }
  // Fetched before Close, which in LinuxFile replaces the error with its own outcome.
  if (result.failed) result.dosError = file.LastError();
  file.Close();
  return result;
}

}  // namespace quillbrook
