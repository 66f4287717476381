#pragma once
#include <cstdint>

#include "door/record_buffer.h"

namespace quillbrook {

struct Door;

// One 718-byte entry of CONFER.CFG; the entry at index n-1 is conference n.
using ConferenceRecord = RecordBuffer<718>;

namespace conference_field {
constexpr TextField kConfName{0, 17};
constexpr size_t kDirectoryCount = 10;
constexpr TextField Directory(size_t k) { return {17 + 67 * k, 67}; }  // k = 0..9
constexpr size_t kUploadDirIndex = 687;
}  // namespace conference_field

// Loads the entry of a conference into the door's CurrentConference. Numbers
// above 200 and a conference file that cannot be opened leave it unchanged;
// a missing entry is run-time error 100.
void ReadConference(Door& door, uint8_t number);

}  // namespace quillbrook
