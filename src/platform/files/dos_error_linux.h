#pragma once
// The DOS error numbers the door's file calls answer with, from the errno
// values of the host's.
#include <cstdint>

namespace quillbrook {

// The DOS error number for an errno value of a file operation.
uint8_t DosErrorFromErrno(int errnoValue);

}  // namespace quillbrook
