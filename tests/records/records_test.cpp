// The records' fields read from and written to their fixed offsets.
#include "records/bbs_records.h"

#include <gtest/gtest.h>


namespace quillbrook {
namespace {

// A text field is a length byte with its characters after it, and that byte can claim more than
// the field holds. Reading has to stop at the field's own capacity, or the text would run on into
// whatever follows it in the record.
TEST(CountedString, LengthBeyondTheFieldIsReadAsItsCapacity) {
  DropFileRecord record;
  record.SetByte(drop_field::kUserName.offset, 200);
  // Thirty-nine letters follow the length byte, nine more than the name can hold, so a read past
  // the field's end would find real characters there.
  for (size_t i = 1; i < 40; ++i) record.SetByte(drop_field::kUserName.offset + i, 'a' + i % 26);
  EXPECT_EQ(record.Text(drop_field::kUserName).size(), 30u);
  SystemConfigRecord config;
  // 255 is the most a length byte can say, and this field has room for it, so nothing is cut: the
  // limit belongs to the field and is not one shared by all texts.
  config.SetByte(config_field::kBoardLocation.offset, 255);  // room to the record's end
  EXPECT_EQ(config.Text(config_field::kBoardLocation).size(), 255u);
  // Writing is limited too: of 40 digits 15 are stored, and the length byte says 15. The length
  // byte of the last-time field, not set here, must still be 0, so the surplus digits did not
  // spill onto it.
  record.SetText(drop_field::kPhoneNumber, std::string(40, '5'));  // cut to 15
  EXPECT_EQ(record.Byte(drop_field::kPhoneNumber.offset), 15);
  EXPECT_EQ(record.Byte(drop_field::kLastTimeOn.offset), 0);
}

}  // namespace
}  // namespace quillbrook

namespace quillbrook {
namespace {

// Every number of the caller from its own field, with its width and sign:
// each value fills more than the field below it would hold, so a field read
// at the wrong place or width shows.
TEST(RecordReader, EachOfTheCallersNumbersComesFromItsField) {
  // Picks the setter for a row: kWord is unsigned 16 bits, kInteger signed 16, kLong signed 32.
  // Mixing them up shows in the value: 40001 read as an integer is -25535, and -30001 read as a
  // word is 35535.
  enum Width { kByte, kWord, kInteger, kLong };
  struct Case {
    const char* name;
    size_t offset;
    Width width;
    // Wide enough to hold unsigned words and negative longs exactly. No two rows share a value, so
    // a member filled from another row's field fails too; keep that when adding rows.
    int64_t value;
    // A lambda without captures converts to this plain pointer. Each widens its member to 64 bits,
    // which keeps the member's own sign up to the comparison.
    int64_t (*read)(const Caller&);
  } cases[] = {
      {"security level", drop_field::kSecurityLevel, kWord, 40001, [](const Caller& c) -> int64_t { return c.securityLevel; }},
      {"times called", drop_field::kTimesCalled, kWord, 40002, [](const Caller& c) -> int64_t { return c.timesCalled; }},
      {"posted", drop_field::kMessagesPosted, kWord, 40003, [](const Caller& c) -> int64_t { return c.messagesPosted; }},
      {"received", drop_field::kMessagesReceived, kWord, 40004, [](const Caller& c) -> int64_t { return c.messagesReceived; }},
      {"last conference", drop_field::kLastConference, kWord, 40005, [](const Caller& c) -> int64_t { return c.lastConference; }},
      {"active conference", drop_field::kActiveConference, kByte, 201, [](const Caller& c) -> int64_t { return c.activeConference; }},
      {"uploads", drop_field::kUploadCount, kWord, 40006, [](const Caller& c) -> int64_t { return c.uploadCount; }},
      {"downloads", drop_field::kDownloadCount, kWord, 40007, [](const Caller& c) -> int64_t { return c.downloadCount; }},
      {"upload bytes", drop_field::kUploadBytes, kLong, -70001, [](const Caller& c) -> int64_t { return c.uploadBytes; }},
      {"download bytes", drop_field::kDownloadBytes, kLong, 70002, [](const Caller& c) -> int64_t { return c.downloadBytes; }},
      {"daily download bytes", drop_field::kDailyDownloadBytes, kLong, 70003, [](const Caller& c) -> int64_t { return c.dailyDownloadBytes; }},
      {"upload week", drop_field::kUploadWeek, kLong, 70004, [](const Caller& c) -> int64_t { return c.uploadWeek; }},
      {"download week", drop_field::kDownloadWeek, kLong, 70005, [](const Caller& c) -> int64_t { return c.downloadWeek; }},
      {"upload month", drop_field::kUploadMonth, kLong, 70006, [](const Caller& c) -> int64_t { return c.uploadMonth; }},
      {"download month", drop_field::kDownloadMonth, kLong, 70007, [](const Caller& c) -> int64_t { return c.downloadMonth; }},
      {"top upload cps", drop_field::kTopUploadCps, kWord, 40008, [](const Caller& c) -> int64_t { return c.topUploadCps; }},
      {"top download cps", drop_field::kTopDownloadCps, kWord, 40009, [](const Caller& c) -> int64_t { return c.topDownloadCps; }},
      {"byte credit", drop_field::kByteCredit, kLong, 70008, [](const Caller& c) -> int64_t { return c.byteCredit; }},
      {"file credit", drop_field::kFileCredit, kWord, 40010, [](const Caller& c) -> int64_t { return c.fileCredit; }},
      {"ratio", drop_field::kRatio, kWord, 40011, [](const Caller& c) -> int64_t { return c.ratio; }},
      {"ratio type", drop_field::kRatioType, kWord, 40012, [](const Caller& c) -> int64_t { return c.ratioType; }},
      {"time per day", drop_field::kTimePerDay, kWord, 40013, [](const Caller& c) -> int64_t { return c.timePerDay; }},
      {"page length", drop_field::kPageLength, kWord, 40014, [](const Caller& c) -> int64_t { return c.pageLength; }},
      {"computer type", drop_field::kComputerType, kWord, 40015, [](const Caller& c) -> int64_t { return c.computerType; }},
      {"Kill User", drop_field::kKillUser, kByte, 5, [](const Caller& c) -> int64_t { return c.killUser; }},
      {"Vip", drop_field::kVipFlag, kByte, 6, [](const Caller& c) -> int64_t { return c.vip; }},
      {"node", drop_field::kCallerNode, kByte, 202, [](const Caller& c) -> int64_t { return c.node; }},
      {"minutes left", drop_field::kMinutesLeft, kInteger, -30001, [](const Caller& c) -> int64_t { return c.minutesLeft; }},
      {"com port", drop_field::kComPort, kByte, 203, [](const Caller& c) -> int64_t { return c.line.comPort; }},
      {"driver type", drop_field::kPortDriverType, kByte, 204, [](const Caller& c) -> int64_t { return c.line.driverType; }},
      {"baud rate", drop_field::kBaudRate, kLong, 115200, [](const Caller& c) -> int64_t { return c.line.baudRate; }},
      {"lock rate", drop_field::kLockRate, kLong, 70009, [](const Caller& c) -> int64_t { return c.line.lockRate; }},
  };
  // One record takes all the values before any is read back, so if two fields overlapped, the
  // later write would spoil the earlier one and its row would fail.
  DropFileRecord drop;
  for (const Case& c : cases) {
    // The casts lose nothing only while a value fits its width: 70000 entered as a kWord would be
    // stored as 4464, and the row would fail with a correct reader.
    switch (c.width) {
      case kByte: drop.SetByte(c.offset, static_cast<uint8_t>(c.value)); break;
      case kWord: drop.SetWord(c.offset, static_cast<uint16_t>(c.value)); break;
      case kInteger: drop.SetInteger(c.offset, static_cast<int16_t>(c.value)); break;
      case kLong: drop.SetLong(c.offset, static_cast<int32_t>(c.value)); break;
    }
  }
  const Caller caller = CallerFromRecord(drop);
  for (const Case& c : cases) EXPECT_EQ(c.read(caller), c.value) << c.name;
}

TEST(RecordReader, TheCallersTextsAndSwitchesComeFromTheirFields) {
  DropFileRecord drop;
  // The texts all differ, so two fields exchanged in the reader show up in the comparison below.
  const std::pair<TextField, std::string> texts[] = {
      {drop_field::kUserName, "NAME"},          {drop_field::kUserLocation, "LOCATION"},
      {drop_field::kPhoneNumber, "PHONE"},      {drop_field::kLastTimeOn, "TIME"},
      {drop_field::kLastDateOn, "DATE"},        {drop_field::kFirstDateOn, "FIRST"},
      {drop_field::kBirthDate, "BIRTH"},        {drop_field::kUserComment, "COMMENT"},
  };
  for (const auto& [field, text] : texts) drop.SetText(field, text);
  // Values other than 1 on purpose: a nonzero byte means on, and a reader testing for exactly 1
  // would take 7, 8 and 9 as off.
  drop.SetByte(drop_field::kChatFlag, 7);
  drop.SetByte(drop_field::kAnsiCaller, 8);
  // Each conference has a whole byte, counted from conference 0, so the flag for 200 lies 200
  // bytes after the first.
  drop.SetByte(drop_field::kConferenceFlags + 0, 1);
  drop.SetByte(drop_field::kConferenceFlags + 200, 9);
  Caller c = CallerFromRecord(drop);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((std::vector<std::string>{c.name, c.location, c.phoneNumber, c.lastTimeOn, c.lastDateOn, c.firstDateOn,
                                      c.birthDate, c.comment}),
            (std::vector<std::string>{"NAME", "LOCATION", "PHONE", "TIME", "DATE", "FIRST", "BIRTH", "COMMENT"}));
  EXPECT_TRUE(c.chat);
  EXPECT_TRUE(c.ansi);
  // Its byte was not set, so it must stay off although other switches are on.
  EXPECT_FALSE(c.localCall);
  EXPECT_TRUE(c.conferences[0]);
  EXPECT_FALSE(c.conferences[1]);
  EXPECT_TRUE(c.conferences[200]);
}

TEST(RecordReader, TheBoardsListsRunToTheirLastEntry) {
  SystemConfigRecord config;
  config.SetText(config_field::DoorName(1), "FIRST");
  config.SetByte(config_field::DoorSecurity(1), 11);
  config.SetText(config_field::DoorName(100), "LAST");
  // Above 127, so a security level read as a signed byte would come out as -6.
  config.SetByte(config_field::DoorSecurity(100), 250);
  config.SetText(config_field::ComputerTypeName(1), "AMIGA");
  config.SetText(config_field::ComputerTypeName(872), "LAST TYPE");  // the last entry that fits
  config.SetByte(config_field::kUartIrq, 5);
  // Needs the full word: cut to its low byte it would be 0xE8.
  config.SetWord(config_field::kUartBase, 0x2E8);
  const Board board = BoardFromRecord(config);
  // The record numbers doors from 1, the board's list from 0, so door 100 is found at index 99.
  EXPECT_EQ(board.doors[0].name, "FIRST");
  EXPECT_EQ(board.doors[0].security, 11);
  EXPECT_EQ(board.doors[99].name, "LAST");
  EXPECT_EQ(board.doors[99].security, 250);
  // Computer types keep their record number as index, so entries 0 to 872 make 873. The assertion
  // ends the test before a shorter list could be indexed past its end.
  ASSERT_EQ(board.computerTypeNames.size(), 873u);
  EXPECT_EQ(board.computerTypeNames[1], "AMIGA");
  EXPECT_EQ(board.computerTypeNames[872], "LAST TYPE");
  EXPECT_EQ(board.uartIrq, 5);
  EXPECT_EQ(board.uartBase, 0x2E8);
}

TEST(RecordReader, AConferenceNamesItsUploadDirectoryByNumber) {
  ConferenceRecord record;
  record.SetText(conference_field::kConfName, "Files");
  record.SetText(conference_field::Directory(3), "C:\\UP\\");
  record.SetWord(conference_field::kUploadDirIndex, 3);
  ConferenceEntry entry;
  ReadConferenceEntry(record, entry);
  EXPECT_EQ(entry, (ConferenceEntry{"Files", 3, "C:\\UP\\"}));
  // The same entry is read into again, still holding the directory from the first read. Number 10
  // leads to no directory, so the reader must clear the old path while keeping the number itself.
  record.SetWord(conference_field::kUploadDirIndex, 10);
  ReadConferenceEntry(record, entry);
  EXPECT_EQ(entry, (ConferenceEntry{"Files", 10, std::nullopt}));
}

}  // namespace
}  // namespace quillbrook
