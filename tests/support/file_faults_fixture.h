#pragma once
// A sample home on real files behind a file system that fails where a test
// says: the fixture of the tests of the door's file logic when the disk lets
// it down. The drop file holds 259 minutes at the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bbs_home/bbs_home.h"
#include "door/door.h"
#include "platform/files/files_linux.h"
#include "support/door_fixture.h"
#include "support/fake_environment.h"
#include "support/faulty_file_system.h"
#include "support/scratch_directory.h"
#include "support/test_text.h"

namespace quillbrook::file_faults {

// Two bytes that both change when five minutes pass: 259 = 0x0103 becomes
// 254 = 0x00FE, so a write that stops between them leaves a third value.
constexpr int16_t kMinutesAtStart = 259;
constexpr int16_t kMinutesAtEnd = 254;

class FileFaultsTest : public ::testing::Test {
 public:
  FileFaultsTest() {
    bbs_home::WriteSampleHome(home.path(), 1, QUILLBROOK_SOURCE_DIR "/samples");
    environment.values["QUILLBROOK_DRIVE_C"] = home.path();
    environment.values["PCEXPRESS"] = "C:\\BBS";
    DropFileRecord drop = bbs_home::SampleDropFile();
    drop.SetInteger(drop_field::kMinutesLeft, kMinutesAtStart);
    drop.SetByte(drop_field::kLocalCall, 1);
    bbs_home::WriteRecords(DropPath(), std::vector{drop});
    dropAtStart = testing::ReadFileBytes(DropPath());
    configAtStart = testing::ReadFileBytes(home / "BBS/EXPRESS.CF1");
  }
  std::string DropPath() const { return home / "BBS/PCEDOOR.DA1"; }

  // The drop file holds either its old bytes or the whole new record.
  void ExpectDropFileOldOrWhole(int16_t expectedMinutes) {
    std::string now = testing::ReadFileBytes(DropPath());
    ASSERT_EQ(now.size(), dropAtStart.size());
    DropFileRecord onDisk;
    std::copy(now.begin(), now.end(), onDisk.bytes.begin());
    EXPECT_EQ(onDisk.Integer(drop_field::kMinutesLeft), expectedMinutes);
    onDisk.SetInteger(drop_field::kMinutesLeft, kMinutesAtStart);
    EXPECT_EQ(std::string(onDisk.bytes.begin(), onDisk.bytes.end()), dropAtStart);
    EXPECT_EQ(testing::ReadFileBytes(home / "BBS/EXPRESS.CF1"), configAtStart);
  }

  testing::ScratchDirectory home;
  testing::FakeEnvironment environment;
  LinuxFileSystem disk{environment};
  testing::FaultyFileSystem files{disk};
  testing::FakeClock clock;
  testing::FakeLocalConsole console;
  testing::FakeKeyboard keyboard;
  testing::FakeProgramLauncher launcher;
  testing::FakeSerialLineLayer lines;
  testing::FakeSysopConsole sysop;
  Door door{Platform{files, clock, environment, console, keyboard, launcher, lines, sysop}};
  std::string dropAtStart, configAtStart;
};

}  // namespace quillbrook::file_faults
