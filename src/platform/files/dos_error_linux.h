#pragma once
// The DOS error numbers the door's file calls answer with, from the errno
// values of the host's.
#include <cstdint>

namespace quillbrook {

// The DOS error number for an errno value of a file operation.
uint8_t DosErrorFromErrno(int errnoValue);

// DOS's own numbers for a device that fails mid-transfer, and for a seek it
// cannot do.
constexpr uint8_t kDosWriteFault = 29;
constexpr uint8_t kDosReadFault = 30;
constexpr uint8_t kDosSeekError = 25;

// The number for a read or write that failed: an I/O error is the device's
// fault (kDosReadFault or kDosWriteFault, as given).
uint8_t DosTransferError(int errnoValue, uint8_t faultNumber);

}  // namespace quillbrook
