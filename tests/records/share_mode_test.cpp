// A record file's open mode as DOS reads it: access 2 (read and write) in
// the low bits, the sharing in bits 4 to 6.
#include "records/share_mode.h"

#include <gtest/gtest.h>

namespace quillbrook {
namespace {

TEST(ShareModeByte, NamesTheSharingInTheDosOpenModeByte) {
  struct Case {
    OthersMay others;
    uint8_t dosByte;
  } cases[] = {
      {OthersMay::kNeither, 0x12},       // deny read and write
      {OthersMay::kRead, 0x22},          // deny write
      {OthersMay::kWrite, 0x32},         // deny read
      {OthersMay::kReadAndWrite, 0x42},  // deny none
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShareModeByte(c.others), c.dosByte) << static_cast<int>(c.others);
  }
}

}  // namespace
}  // namespace quillbrook
