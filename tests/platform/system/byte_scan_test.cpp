#include "platform/system/byte_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace quillbrook {
namespace {

template <typename Set>
size_t FirstOneByOne(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (Set::Has(static_cast<uint8_t>(text[i]))) return i;
  }
  return text.size();
}

// Texts of every length up to a few lanes, holding a member at each place
// (in the lanes passed over, in the last lanes read again, in the bytes
// after them) or none, among bytes that are near misses: the scan gives the
// same place as looking at one byte after the other.
template <typename Set>
void ExpectSameAsOneByOne(std::string_view members, std::string_view misses) {
  std::mt19937 random(7);
  for (size_t length = 0; length <= 70; ++length) {
    for (int round = 0; round < 40; ++round) {
      std::string text(length, ' ');
      for (char& c : text) c = misses[random() % misses.size()];
      if (length > 0 && round % 4 != 0) text[random() % length] = members[random() % members.size()];
      if (length > 0 && round % 8 == 1) text[random() % length] = members[random() % members.size()];
      ASSERT_EQ(FindFirstOf<Set>(text), FirstOneByOne<Set>(text)) << length << ": " << ::testing::PrintToString(text);
    }
  }
}

TEST(ByteScan, FindsTheFirstMemberWhereverItLies) {
  using namespace std::literals;
  // The console's controls: members all below 20h, misses around them.
  ExpectSameAsOneByOne<AnyOfBytes<0x1B, 0x0C, 0x07, 0x0D, 0x0A, 0x08>>(
      "\x1b\x0c\x07\x0d\x0a\x08", "ab\x01\x1f\x1c\x09 \xff\x9b\x8d"sv);
  // Printable members: no byte is passed over by a test of the range.
  ExpectSameAsOneByOne<AnyOfBytes<'@', '|'>>("@|", "aA?{}\x7f\xc0\xfc");
  // The transcript's changed bytes: controls but CR and LF, and 7Fh up.
  ExpectSameAsOneByOne<ControlBytesBut<0x7F, '\r', '\n'>>("\x00\x07\x1b\x7f\x80\xff"sv,
                                                            "\r\n ~azAZ09");
}

}  // namespace
}  // namespace quillbrook
