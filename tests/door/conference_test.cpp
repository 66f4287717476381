/*
 * Checks how a conference number selects a record of CONFER.CFG, judged by the entry left in the
 * door. Each test gets a fresh fixture and so starts without the file, unless it writes one with
 * as many numbered conferences as it needs.
 */
#include "door/door_records.h"
#include "records/conference.h"

#include <gtest/gtest.h>

#include "bbs_home/bbs_home.h"
#include "platform/system/program_end.h"
#include "support/door_fixture.h"

namespace quillbrook {
namespace {

class ReadConferenceTest : public ::testing::Test {
 protected:
  std::string NameAfterReading(int number) {
    ReadConference(fx.door, static_cast<uint8_t>(number));
    return fx.door.conference.name;
  }
  void WriteConferences(int count) {
    std::vector<ConferenceRecord> entries;
    for (int n = 1; n <= count; ++n) entries.push_back(bbs_home::MakeConference("Conf " + std::to_string(n), ""));
    bbs_home::WriteRecords(fx.Path("CONFER.CFG"), entries);
  }
  testing::DoorFixture fx;
};

TEST_F(ReadConferenceTest, NumberPicksItsEntryAndZeroReadsTheFirst) {
  // Entry 201 really exists in the file, so its refusal below comes from the limit of 200 and not
  // from a missing record.
  WriteConferences(201);
  EXPECT_EQ(NameAfterReading(2), "Conf 2");
  EXPECT_EQ(NameAfterReading(1), "Conf 1");
  EXPECT_EQ(NameAfterReading(0), "Conf 1");
  EXPECT_EQ(NameAfterReading(200), "Conf 200");
  EXPECT_EQ(NameAfterReading(201), "Conf 200");  // above 200: unchanged
}

TEST_F(ReadConferenceTest, MissingEntryIsReadPastEnd) {
  // With three records, number 4 starts exactly at the end of the file.
  WriteConferences(3);
  try {
    ReadConference(fx.door, 4);
    FAIL() << "no run-time error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number, 100);
  }
}

TEST_F(ReadConferenceTest, WithoutTheFileTheEntryStaysEmpty) {
  EXPECT_EQ(NameAfterReading(5), "");
  EXPECT_EQ(fx.door.conference, ConferenceEntry{});
}

}  // namespace
}  // namespace quillbrook
