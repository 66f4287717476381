#pragma once
#include <string_view>

#include "platform/screen/local_console.h"
#include "platform/system/error_output.h"

namespace quillbrook {

// For the local screen alone: bypasses the output path's passes and the
// caller's line.
void WriteLocalMessage(LocalConsole& local, std::string_view text);

// One line for the sysop on standard error, "quillbrook: " in front: the
// cause of a fault that the local screen and the caller see only as the
// system's own text, or not at all.
void TellSysop(ErrorOutput& errors, std::string_view line);

}  // namespace quillbrook
