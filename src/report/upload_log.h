#pragma once
#include <string>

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

}  // namespace quillbrook
