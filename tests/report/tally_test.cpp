/*
 * Runs TallyUploadLog on a scratch home and reads the counters it leaves in the Report. For a
 * record of today or yesterday in a conference open to the caller, the tally looks up the file in
 * that conference's upload directory and counts it under its day or as gone. Conference file,
 * upload files and log must be in place before the call. The last test changes the directory
 * between look-ups.
 */
#include "report/tally.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "bbs_home/bbs_home.h"
#include "platform/system/program_end.h"
#include "records/bbs_records.h"
#include "report/report.h"
#include "support/door_fixture.h"
#include "support/faulty_file_system.h"
#include "support/scratch_directory.h"

namespace quillbrook {
namespace {

using bbs_home::MakeConference;
using bbs_home::MakeUpload;

// Fixed dates keep the tests independent of the machine's clock; the fixture puts the same texts
// into the report.
constexpr const char* kToday = "1996-12-21";
constexpr const char* kYesterday = "1996-12-20";

class TallyTest : public ::testing::Test {
 protected:
  // The order of the records gives the conference numbers, so "One" is 1 and "Two" is 2. The
  // second path is in lower case while the directory is UP2, so it is found only if case is
  // ignored.
  TallyTest() {
    report.todayText = kToday;
    report.yesterdayText = kYesterday;
    door.caller = CallerFromRecord(bbs_home::SampleDropFile());
    fx.home.MakeDirectory("UP1");
    fx.home.MakeDirectory("UP2");
    bbs_home::WriteRecords(fx.Path("CONFER.CFG"),
                           std::vector{MakeConference("One", "C:\\UP1\\"),
                                       MakeConference("Two", "C:\\up2\\")});
  }
  void Log(const std::vector<UploadLogRecord>& records) {
    bbs_home::WriteRecords(fx.Path(kUploadLogName), records);
  }
  void File(const std::string& relative, size_t size) {
    bbs_home::WriteSizedFile(fx.Path(relative), size);
  }

  testing::DoorFixture fx;
  Door& door = fx.door;
  Report report;
  Tallies& t = report.tallies;
};

TEST_F(TallyTest, CountsTodayYesterdayGoneAndBytesPerConference) {
  File("UP1/A.ZIP", 100);
  File("UP1/ONE.TXT", 1);
  File("UP1/ZERO.TXT", 0);
  File("UP2/b.zip", 300);  // found case-insensitively from its record
  // In conference 1, A.ZIP twice gives 200 bytes, ONE.TXT adds 1 and ZERO.TXT 0, hence 201,
  // although the last two count as gone. The final three records match neither day: one is older,
  // one has a date cut short and one uses slashes. That leaves 4 + 2 = 6 counted records.
  Log({MakeUpload(kToday, 1, "A.ZIP"), MakeUpload(kToday, 1, "A.ZIP"),
       MakeUpload(kToday, 1, "MISSING.ZIP"), MakeUpload(kToday, 1, "ONE.TXT"),
       MakeUpload(kYesterday, 1, "ZERO.TXT"), MakeUpload(kYesterday, 2, "B.ZIP"),
       MakeUpload("1996-12-19", 2, "B.ZIP"), MakeUpload("1996-12-1", 1, "A.ZIP"),
       MakeUpload("1996/12/21", 1, "A.ZIP")});
  ASSERT_EQ(TallyUploadLog(door, report), TallyResult::Counted);
  EXPECT_EQ(t.todayCount[1], 2);       // the same file twice counts twice
  EXPECT_EQ(t.goneCount[1], 3);        // missing, 1 byte, 0 bytes
  EXPECT_EQ(t.yesterdayCount[1], 0);
  EXPECT_EQ(t.byteTotal[1], 201);      // 0- and 1-byte files add their bytes
  EXPECT_EQ(t.yesterdayCount[2], 1);
  EXPECT_EQ(t.byteTotal[2], 300);
  EXPECT_EQ(t.countedRecords, 6);
}

TEST_F(TallyTest, UnflaggedAndOutOfRangeConferencesAreNotCounted) {
  File("UP1/A.ZIP", 100);
  // Clearing the flag shuts out conference 1 although its file exists. The other numbers, below 1
  // or above 200, must be passed over without an error.
  door.caller.conferences[1] = false;
  Log({MakeUpload(kToday, 1, "A.ZIP"), MakeUpload(kToday, 0, "A.ZIP"),
       MakeUpload(kToday, -5, "A.ZIP"), MakeUpload(kToday, 201, "A.ZIP"),
       MakeUpload(kToday, 30000, "A.ZIP")});
  ASSERT_EQ(TallyUploadLog(door, report), TallyResult::Counted);
  EXPECT_EQ(t.countedRecords, 0);
  EXPECT_EQ(t.todayCount[1], 0);
}

TEST_F(TallyTest, NamesReachingOutsideTheUploadDirectoryCountAsGone) {
  // The file really exists, so following any of the three names would add 500 bytes and count it
  // for today.
  File("SECRET.TXT", 500);  // beside the upload directory, not in it
  Log({MakeUpload(kToday, 1, "..\\SECRET.TXT"), MakeUpload(kToday, 1, "../SECRET.TXT"),
       MakeUpload(kToday, 1, "C:SECRET.TXT")});
  ASSERT_EQ(TallyUploadLog(door, report), TallyResult::Counted);
  EXPECT_EQ(t.goneCount[1], 3);
  EXPECT_EQ(t.byteTotal[1], 0);
}

TEST_F(TallyTest, WildcardNameCountsTheFirstMatchingFile) {
  // PAK2.ZIP is created first, yet the 10 bytes expected belong to PAK1.ZIP. One record takes one
  // file, so the sizes are not summed to 30.
  File("UP1/PAK2.ZIP", 20);
  File("UP1/PAK1.ZIP", 10);
  Log({MakeUpload(kToday, 1, "PAK?.ZIP")});
  ASSERT_EQ(TallyUploadLog(door, report), TallyResult::Counted);
  EXPECT_EQ(t.byteTotal[1], 10);
  EXPECT_EQ(t.todayCount[1], 1);
}

TEST_F(TallyTest, WithoutConferenceFileUploadsAreLookedUpInTheCurrentDirectory) {
  std::filesystem::remove(fx.Path("CONFER.CFG"));
  File("HERE.ZIP", 50);
  testing::CurrentDirectoryGuard inHome(fx.home.path());
  Log({MakeUpload(kToday, 1, "HERE.ZIP")});
  ASSERT_EQ(TallyUploadLog(door, report), TallyResult::Counted);
  EXPECT_EQ(t.byteTotal[1], 50);
}

TEST_F(TallyTest, EmptyLogCountsNothing) {
  // A log without records still counts as opened and read, not as CouldNotOpen.
  Log({});
  ASSERT_EQ(TallyUploadLog(door, report), TallyResult::Counted);
  EXPECT_EQ(t.countedRecords, 0);
}

TEST_F(TallyTest, PartialLastRecordIsReadPastEndAfterCountingTheOthers) {
  File("UP1/A.ZIP", 100);
  std::string bytes = bbs_home::Concatenated(std::vector{MakeUpload(kToday, 1, "A.ZIP")});
  // One whole record is followed by the first ten bytes of another. The first is tallied before
  // the read fails, and its count stays in the report after the exception.
  bbs_home::WriteBytes(fx.Path(kUploadLogName), bytes + bytes.substr(0, 10));
  try {
    TallyUploadLog(door, report);
    FAIL() << "no run-time error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number, 100);
  }
  EXPECT_EQ(t.todayCount[1], 1);
}

TEST_F(TallyTest, RecordOfAConferenceMissingFromTheFileIsARunTimeError) {
  // CONFER.CFG holds two records, so conference 3 lies past its end. The old date does not prevent
  // the error: the conference is looked up even for a record that would not be counted.
  Log({MakeUpload("1990-01-01", 3, "OLD.ZIP")});
  EXPECT_THROW(TallyUploadLog(door, report), RunTimeError);
}

TEST_F(TallyTest, LogHeldUnderAWriteLockCannotBeOpened) {
  Log({MakeUpload(kToday, 1, "A.ZIP")});
  // The handle must stay alive until the tally has returned, because it is what denies the log to
  // other openers.
  auto writer = fx.files.Open("C:\\" + std::string(kUploadLogName), open_mode::kReadWrite | open_mode::kDenyAll);
  ASSERT_TRUE(writer.file);
  EXPECT_EQ(TallyUploadLog(door, report), TallyResult::CouldNotOpen);
}

TEST_F(TallyTest, CountersSaturateInsteadOfWrapping) {
  File("UP1/A.ZIP", 1'500'000'000);
  // The counters start at the 16-bit maximum, so one more would wrap to a negative number. The
  // bytes would reach 3,000,000,000 and must stop at 2147483647, the 32-bit maximum.
  t.todayCount[1] = 32767;
  t.countedRecords = 32767;
  Log({MakeUpload(kToday, 1, "A.ZIP"), MakeUpload(kToday, 1, "A.ZIP")});
  ASSERT_EQ(TallyUploadLog(door, report), TallyResult::Counted);
  EXPECT_EQ(t.todayCount[1], 32767);
  EXPECT_EQ(t.countedRecords, 32767);
  EXPECT_EQ(t.byteTotal[1], 2147483647);
}

// Files on disk in lower case, names in the log in capitals: every look-up
// goes through the upload directory's index, which must follow each change.
TEST_F(TallyTest, FilesCreatedRemovedOrRenamedDuringTheTallyAreSeenByTheNextRecord) {
  File("UP1/keep.zip", 5);
  File("UP1/old.zip", 7);
  // Each change comes after the index was made from a directory whose times
  // lie safely in the past, so that only its changed times can tell.
  auto ageAndIndex = [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    fx.files.FirstMatchSize("C:\\UP1\\KEEP.ZIP");
  };
  testing::FaultyFileSystem changing(fx.files);
  // Look-ups are numbered from 1, one per log record, and each change happens just before its
  // look-up. The comma makes both actions depend on the condition. NEW.ZIP is thus found at 2,
  // OLD.ZIP is gone at 3, MOVED.ZIP is found at 4 and NEW.ZIP is gone at 5; the bytes are 5 + 10 +
  // 10 = 25.
  changing.beforeLookUp = [&](int lookUp) {
    if (lookUp == 2) ageAndIndex(), File("UP1/new.zip", 10);
    if (lookUp == 3) ageAndIndex(), std::filesystem::remove(fx.Path("UP1/old.zip"));
    if (lookUp == 4) ageAndIndex(), std::filesystem::rename(fx.Path("UP1/new.zip"), fx.Path("UP1/moved.zip"));
  };
  // This second door shares all of the fixture's platform except the file system. It needs the
  // caller copied, because the caller's conference flags decide which records are looked up.
  Door during(Platform{changing, fx.clock, fx.environment, fx.console, fx.keyboard, fx.launcher, fx.lines, fx.sysop});
  during.caller = door.caller;
  during.flags = door.flags;
  Log({MakeUpload(kToday, 1, "KEEP.ZIP"), MakeUpload(kToday, 1, "NEW.ZIP"), MakeUpload(kToday, 1, "OLD.ZIP"),
       MakeUpload(kToday, 1, "MOVED.ZIP"), MakeUpload(kToday, 1, "NEW.ZIP")});
  ASSERT_EQ(TallyUploadLog(during, report), TallyResult::Counted);
  EXPECT_EQ(report.tallies.todayCount[1], 3);   // keep, new once made, moved
  EXPECT_EQ(report.tallies.goneCount[1], 2);    // old once removed, new once renamed
  EXPECT_EQ(report.tallies.byteTotal[1], 25);
}

}  // namespace
}  // namespace quillbrook
