// The door on a pty marked ",utf8": the caller receives exactly the bytes of
// a CP437 run, each byte from 80h up in its UTF-8 form.
#include <gtest/gtest.h>

#include <string>

#include "bbs_home/bbs_home.h"
#include "platform/screen/cp437.h"
#include "support/caller_end.h"
#include "support/door_process.h"
#include "support/pty_pair.h"
#include "support/scratch_directory.h"

namespace quillbrook {
namespace {

// What the caller received up to the closing pause, on a line named `line`
// plus `suffix`.
std::string ReportOnPty(const std::string& suffix) {
  testing::ScratchDirectory home;
  bbs_home::SampleCall call;
  call.remote = true;
  bbs_home::WriteSampleHome(home.path(), call, std::string(QUILLBROOK_SOURCE_DIR) + "/samples");
  testing::PtyPair pty = testing::OpenPtyPair();
  testing::DoorStart start;
  start.arguments = {"-N1"};
  start.environment = {{"PCEXPRESS", "C:\\BBS"}, {"QUILLBROOK_DRIVE_C", home.path()},
                       {"QUILLBROOK_COM1", pty.slaveName + suffix}};
  start.currentDirectory = home / "DOOR";
  testing::DoorProcess door(start);
  testing::CallerEnd caller(pty.master);
  EXPECT_TRUE(caller.ReadUntil("Press any key to return to the board...")) << caller.received;
  caller.Send("x");
  EXPECT_EQ(door.Wait(), 0) << door.output;
  return caller.received;
}

TEST(Utf8Caller, ReportArrivesAsTheCp437RunInUtf8) {
  const std::string cp437 = ReportOnPty("");
  const std::string utf8 = ReportOnPty(",utf8");
  std::string expected;
  size_t high = 0;
  for (char c : cp437) {
    auto byte = static_cast<uint8_t>(c);
    if (byte >= 0x80) ++high;
    expected += byte < 0x80 ? std::string(1, c) : std::string(Cp437ToUtf8(byte));
  }
  EXPECT_GT(high, 100u);  // the header's box and shade characters
  EXPECT_EQ(utf8, expected);
}

}  // namespace
}  // namespace quillbrook
