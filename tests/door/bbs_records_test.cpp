/*
 * Round trips of a node's drop file and system configuration through the door: records are put on
 * disk, loaded, changed in memory or on disk, written back, and the files compared byte for byte
 * with records built to match. The fixture sets up a remote call on node 3, which is why the file
 * names end in 3. Order matters within a test: the files and the clock have to be set before Load,
 * since the door takes its values from the disk then and the minutes used are counted from that
 * time.
 */
#include "support/test_text.h"
#include "door/door_records.h"
#include "records/bbs_records.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "bbs_home/bbs_home.h"
#include "support/door_fixture.h"

namespace quillbrook {
namespace {

class BbsRecordsTest : public ::testing::Test {
 protected:
  BbsRecordsTest() {
    door.flags.nodeNumber = 3;
    drop = bbs_home::SampleDropFile();
    drop.SetInteger(drop_field::kMinutesLeft, 30);
    drop.SetByte(drop_field::kLocalCall, 0);
    // The cast keeps the low eight bits, so 1000 becomes 232, 1200 becomes 176 and 1703 becomes
    // 167. Being nonzero, they show up in the byte comparisons if a write-back clears or shifts
    // them; 1703 is the record's last byte.
    for (size_t i : {1000u, 1200u, 1703u}) drop.SetByte(i, static_cast<uint8_t>(i));  // unnamed bytes
  }
  void Load() {
    LoadDropFile(door);
    LoadSystemConfig(door);
  }

  testing::DoorFixture fx;
  // Refers into fx, so fx has to be declared first.
  Door& door = fx.door;
  // What the tests put on disk and also the base of what they expect afterwards; a test that
  // alters it must do so before writing the file.
  DropFileRecord drop;
};

TEST_F(BbsRecordsTest, NodeFilesAreReadAndTheCallersMinutesWrittenBack) {
  bbs_home::WriteRecords(fx.Path("PCEDOOR.DA3"), std::vector{drop});
  bbs_home::WriteRecords(fx.Path("EXPRESS.CF3"), std::vector{bbs_home::SampleSystemConfig()});
  fx.clock.now.hour = 10;
  fx.clock.now.minute = 0;
  Load();
  ASSERT_TRUE(door.flags.dropFileRead);
  ASSERT_TRUE(door.flags.configRead);
  EXPECT_TRUE(door.flags.ansiOn);
  EXPECT_FALSE(door.flags.localMode);
  EXPECT_EQ(door.callTime.timeAllowed, 30);
  fx.clock.now.minute = 12;
  WriteBackRecords(door);
  // 30 minutes allowed less the 12 from 10:00 to 10:12 leaves 18. Starting from a copy of drop
  // means that a change to another byte fails the comparison too.
  DropFileRecord expected = drop;
  expected.SetInteger(drop_field::kMinutesLeft, 18);
  EXPECT_EQ(testing::ReadFileBytes(fx.Path("PCEDOOR.DA3")), bbs_home::Concatenated(std::vector{expected}));
  EXPECT_EQ(testing::ReadFileBytes(fx.Path("EXPRESS.CF3")),
            bbs_home::Concatenated(std::vector{bbs_home::SampleSystemConfig()}));
}

// The BBS and the sysop may change both files while the door runs: the
// write-back puts only the door's own changes (the minutes, the console's
// security level and flags) into the records as they are on disk by then.
TEST_F(BbsRecordsTest, WriteBackChangesOnlyTheDoorsFieldsOfTheRecordOnDisk) {
  bbs_home::WriteRecords(fx.Path("PCEDOOR.DA3"), std::vector{drop});
  bbs_home::WriteRecords(fx.Path("EXPRESS.CF3"), std::vector{bbs_home::SampleSystemConfig()});
  fx.clock.now.hour = 10;
  fx.clock.now.minute = 0;
  Load();
  // This rewrite comes after Load, so the door's memory still holds the old name and count.
  // Writing that memory back whole would undo them.
  DropFileRecord byBbs = drop;
  byBbs.SetText(drop_field::kUserName, "RENAMED BY THE BBS");
  byBbs.SetWord(drop_field::kTimesCalled, 43);
  byBbs.SetByte(1000, 0xAB);                           // a byte no field names
  byBbs.SetByte(drop_field::kVipFlag, 1);              // the door leaves Vip alone
  byBbs.SetWord(drop_field::kSecurityLevel, 20);       // the sysop's 15 below wins
  byBbs.SetInteger(drop_field::kMinutesLeft, 5);       // the door keeps the time
  bbs_home::WriteRecords(fx.Path("PCEDOOR.DA3"), std::vector{byBbs});
  SystemConfigRecord editedConfig = bbs_home::SampleSystemConfig();
  editedConfig.SetText(config_field::kBoardName, "Renamed Board");
  bbs_home::WriteRecords(fx.Path("EXPRESS.CF3"), std::vector{editedConfig});
  door.caller.securityLevel = 15;
  door.caller.killUser = 1;
  fx.clock.now.minute = 12;
  EXPECT_FALSE(WriteBackRecords(door));
  DropFileRecord expected = byBbs;
  // 18 comes from the 30 minutes loaded at the start, less 12; the 5 now on disk plays no part.
  expected.SetInteger(drop_field::kMinutesLeft, 18);
  expected.SetWord(drop_field::kSecurityLevel, 15);
  expected.SetByte(drop_field::kKillUser, 1);
  EXPECT_EQ(testing::ReadFileBytes(fx.Path("PCEDOOR.DA3")), bbs_home::Concatenated(std::vector{expected}));
  EXPECT_EQ(testing::ReadFileBytes(fx.Path("EXPRESS.CF3")), bbs_home::Concatenated(std::vector{editedConfig}));
}

// A flag byte the BBS wrote as neither 0 nor 1 stays as it is unless the
// sysop sets the flag, which writes 1.
TEST_F(BbsRecordsTest, AFlagTheSysopSetIsWrittenAsOneAndAnUntouchedOneStays) {
  drop.SetByte(drop_field::kKillUser, 5);
  drop.SetByte(drop_field::kVipFlag, 5);
  bbs_home::WriteRecords(fx.Path("PCEDOOR.DA3"), std::vector{drop});
  Load();
  // With the limit off the minutes are not written, which leaves the two flag bytes as the only
  // ones in question: the kill flag goes from 5 to 1, the Vip flag stays 5.
  door.flags.timeLimitOn = false;
  door.caller.killUser = 1;  // as the console sets it: on
  EXPECT_FALSE(WriteBackRecords(door));
  DropFileRecord expected = drop;
  expected.SetByte(drop_field::kKillUser, 1);
  EXPECT_EQ(testing::ReadFileBytes(fx.Path("PCEDOOR.DA3")), bbs_home::Concatenated(std::vector{expected}));
}

TEST_F(BbsRecordsTest, WithoutTimeLimitTheMinutesStayAsTheyWere) {
  bbs_home::WriteRecords(fx.Path("PCEDOOR.DA3"), std::vector{drop});
  Load();
  door.flags.timeLimitOn = false;
  // With the limit on, these 12 minutes would bring the 30 on disk down to 18.
  fx.clock.now.minute += 12;
  WriteBackRecords(door);
  EXPECT_EQ(testing::ReadFileBytes(fx.Path("PCEDOOR.DA3")), bbs_home::Concatenated(std::vector{drop}));
}

TEST_F(BbsRecordsTest, OnlyTheFirstRecordIsReadAndOverwritten) {
  // The second record and the loose bytes behind it make a file that is no whole number of
  // records. A write-back that truncated the file or wrote at the wrong offset would alter them.
  DropFileRecord second = bbs_home::SampleDropFile();
  second.SetText(drop_field::kUserName, "SECOND");
  std::string tail = "tail bytes";
  bbs_home::WriteBytes(fx.Path("PCEDOOR.DA3"),
                       bbs_home::Concatenated(std::vector{drop, second}) + tail);
  Load();
  door.flags.timeLimitOn = false;
  door.caller.securityLevel = 99;
  WriteBackRecords(door);
  DropFileRecord changed = drop;
  changed.SetWord(drop_field::kSecurityLevel, 99);
  EXPECT_EQ(testing::ReadFileBytes(fx.Path("PCEDOOR.DA3")),
            bbs_home::Concatenated(std::vector{changed, second}) + tail);
}

TEST_F(BbsRecordsTest, ShortFileIsNotReadAndNotWritten) {
  // One byte less than the 1704 of a whole record, the closest a file can come and still be too
  // short.
  std::string shortRecord = bbs_home::Concatenated(std::vector{drop}).substr(0, 1703);
  bbs_home::WriteBytes(fx.Path("PCEDOOR.DA3"), shortRecord);
  bbs_home::WriteBytes(fx.Path("EXPRESS.CF3"), "tiny");
  Load();
  EXPECT_FALSE(door.flags.dropFileRead);
  EXPECT_FALSE(door.flags.configRead);
  // Called although neither file was read: the door then has nothing from them to give back, and
  // both must keep their length and bytes.
  WriteBackRecords(door);
  EXPECT_EQ(testing::ReadFileBytes(fx.Path("PCEDOOR.DA3")), shortRecord);
  EXPECT_EQ(testing::ReadFileBytes(fx.Path("EXPRESS.CF3")), "tiny");
}

TEST_F(BbsRecordsTest, MissingSystemConfigurationIsNotCreated) {
  bbs_home::WriteRecords(fx.Path("PCEDOOR.DA3"), std::vector{drop});
  Load();
  WriteBackRecords(door);
  // The drop file is read even though its companion is absent; one file does not depend on the
  // other.
  EXPECT_TRUE(door.flags.dropFileRead);
  EXPECT_FALSE(std::filesystem::exists(fx.Path("EXPRESS.CF3")));
}

TEST_F(BbsRecordsTest, FileLockedByAnotherNodeIsLeftUnread) {
  bbs_home::WriteRecords(fx.Path("PCEDOOR.DA3"), std::vector{drop});
  // The handle has to stay open across Load, as its deny-all mode is what keeps the door out. The
  // record itself is whole, so a short file cannot be the reason it goes unread.
  auto other = fx.files.Open("C:\\PCEDOOR.DA3", open_mode::kReadWrite | open_mode::kDenyAll);
  ASSERT_TRUE(other.file);
  Load();
  EXPECT_FALSE(door.flags.dropFileRead);
}

// Without a system configuration the board's colours are the ones given,
// and the computer type names that lie over them read them as the record
// with those colours would.
TEST_F(BbsRecordsTest, AnUnreadConfigurationGivesTheBoardTheColoursItIsGiven) {
  const BoardColours colours{{"\x1b[0;37m", "t2", "t3", "t4"}, "sysop", "caller"};
  LoadSystemConfig(door, colours);
  EXPECT_FALSE(door.flags.configRead);
  EXPECT_EQ(door.board.colours.theme, colours.theme);
  EXPECT_EQ(door.board.colours.chatSysop, "sysop");
  EXPECT_EQ(door.board.colours.chatCaller, "caller");
  // An otherwise blank record with just the first colour set; name 43 read from it gives the bytes
  // that lie at that place.
  SystemConfigRecord withColours;
  withColours.SetText(config_field::kThemeColour1, "\x1b[0;37m");
  EXPECT_EQ(door.board.computerTypeNames[43], withColours.Text(config_field::ComputerTypeName(43)));
  // The literal guards the comparison above, which would also hold if both sides were empty.
  EXPECT_EQ(door.board.computerTypeNames[43], "\x1b[0;37m");
  EXPECT_EQ(door.board.name, "");
}

}  // namespace
}  // namespace quillbrook
