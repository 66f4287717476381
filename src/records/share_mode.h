#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/files/files.h"

namespace quillbrook {

// What other programs may do with a record file while the door has it open.
enum class OthersMay : uint8_t { kNeither, kRead, kWrite, kReadAndWrite };

// The DOS open mode of a record file's open: always read and write, with
// that sharing.
uint8_t ShareModeByte(OthersMay others);

// Another program holding a file briefly is only waited out by trying the
// open again at once, a fixed number of times.
constexpr int kRecordFileAttempts = 21;
constexpr int kUploadLogAttempts = 501;

std::unique_ptr<File> OpenWithAttempts(FileSystem& files, std::string_view dosName,
                                       uint8_t openMode, int attempts);
// The same, with the last attempt's result: why the open failed, if it did.
OpenResult OpenTrying(FileSystem& files, std::string_view dosName, uint8_t openMode, int attempts);

// Reads exactly `count` bytes; a short read is run-time error 100 and a
// failed one carries the file's own error number.
void ReadExactly(File& file, uint8_t* buffer, size_t count);

}  // namespace quillbrook
