#pragma once
// The extended codes of the sysop's keys as the keyboard decoder gives them
// (a function or Alt key's scan code), for the tests that press them.
#include <cstdint>

namespace quillbrook::sysop_test {

constexpr uint8_t kF1 = 187, kF2 = 188, kF3 = 189, kF9 = 195, kF10 = 196;
constexpr uint8_t kUp = 200, kDown = 208, kPgUp = 201, kPgDn = 209;
constexpr uint8_t kAltEquals = 137, kAltMinus = 136;
constexpr uint8_t kAltC = 174, kAltH = 163, kAltD = 160, kAltL = 166, kAltK = 165, kAltV = 175;
constexpr uint8_t kAltJ = 164, kAltT = 148, kAltS = 159;

}  // namespace quillbrook::sysop_test
