#pragma once
#include <string>
#include <string_view>

#include "records/record_buffer.h"

namespace quillbrook {

// One 26-byte record of the upload log, appended by the upload tool.
using UploadLogRecord = RecordBuffer<26>;

namespace upload_field {
constexpr TextField kDate{0, 11};
constexpr size_t kConference = 11;
constexpr TextField kFileName{13, 13};
}  // namespace upload_field

constexpr const char* kUploadLogName = "bramblix.dat";

// The upload log's DOS name in a home (PCEXPRESS with its backslash).
inline std::string UploadLogPath(std::string_view home) { return std::string(home) + kUploadLogName; }

}  // namespace quillbrook
