#pragma once
// What the fuzz targets share beside the test kit: a door on a scratch home
// whose records come from the fuzz input, and the checks that stop a run.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/door_fixture.h"
#include "support/scratch_directory.h"

namespace quillbrook::fuzz {

// Stops the fuzzer with a report when a property of the code fails.
#define FUZZ_CHECK(condition)                                                    \
  do {                                                                           \
    if (!(condition)) {                                                          \
      __builtin_fprintf(stderr, "check failed: %s at %s:%d\n", #condition,       \
                        __FILE__, __LINE__);                                     \
      std::abort();                                                              \
    }                                                                            \
  } while (0)

// Fills a record's bytes from the input, as much as it has; the rest stays.
template <typename Record>
void FillRecord(FuzzedDataProvider& input, Record& record) {
  std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(Record::kSize);
  std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
}

// A door with everything remote switched off, on a fresh scratch home that
// is also the current directory (the settings and display files are looked
// for there); the directory is left again when the door goes.
struct FuzzDoor {
  FuzzDoor() {
    // No caller's line, no clock limits: the inputs alone decide the run.
    door.flags.localMode = true;
    door.flags.timeLimitOn = false;
    door.flags.carrierWatch = false;
  }
  void WriteFile(const std::string& relative, const std::string& bytes) { fx.home.Write(relative, bytes); }

  testing::DoorFixture fx;
  testing::CurrentDirectoryGuard inHome{fx.home.path()};
  Door& door = fx.door;
};

// A few stretches of a record overwritten from the input: the fuzzer reaches
// any field of a large record without having to write all of it.
template <typename Record>
void PatchRecord(FuzzedDataProvider& input, Record& record) {
  int patches = input.ConsumeIntegralInRange(0, 8);
  for (int i = 0; i < patches; ++i) {
    size_t offset = input.ConsumeIntegralInRange<size_t>(0, Record::kSize - 1);
    std::string bytes = input.ConsumeRandomLengthString(24);
    for (size_t k = 0; k < bytes.size() && offset + k < Record::kSize; ++k) {
      record.bytes[offset + k] = static_cast<uint8_t>(bytes[k]);
    }
  }
}

// Keys arrive after a while, so that anything waiting for one ends.
inline void KeysArriveSoon(testing::FakeKeyboard& keyboard, std::string keys) {
  keyboard.onKeyWaiting = [&keyboard, keys = std::move(keys), asked = 0, next = size_t{0}]() mutable {
    if (++asked % 16 != 0 || !keyboard.keys.empty()) return;
    uint8_t key = next < keys.size() ? static_cast<uint8_t>(keys[next++]) : 'Y';
    keyboard.keys.push_back(key);
    // A PC keyboard gives an extended key as 0 and its scan code together.
    if (key == 0) keyboard.keys.push_back(next < keys.size() ? static_cast<uint8_t>(keys[next++]) : 59);
  };
}

}  // namespace quillbrook::fuzz
