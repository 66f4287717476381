#pragma once
// The node's drop file (1704 bytes), system configuration (15211 bytes) and
// conference entries (718 bytes), as far as the door names their fields.
// The records module (records/bbs_records) alone reads them at these offsets;
// the door works with the caller, board and conference read from them.
#include "records/record_buffer.h"

namespace quillbrook {

using DropFileRecord = RecordBuffer<1704>;
using SystemConfigRecord = RecordBuffer<15211>;
// One entry of CONFER.CFG; the entry at index n-1 is conference n.
using ConferenceRecord = RecordBuffer<718>;

namespace drop_field {
constexpr TextField kUserName{0, 31};
constexpr TextField kUserLocation{31, 78 - 31};
constexpr TextField kPhoneNumber{78, 16};
constexpr TextField kLastTimeOn{94, 9};
constexpr TextField kLastDateOn{103, 9};
constexpr TextField kFirstDateOn{112, 9};
constexpr TextField kBirthDate{121, 938 - 121};
constexpr size_t kConferenceFlags = 938;  // one byte per conference 0..200
constexpr size_t kMessagesPosted = 1139;
constexpr size_t kMessagesReceived = 1141;
constexpr size_t kSecurityLevel = 1143;
constexpr size_t kLastConference = 1145;
constexpr size_t kTimesCalled = 1147;
constexpr size_t kUploadCount = 1149;
constexpr size_t kDownloadCount = 1151;
constexpr size_t kRatio = 1153;
constexpr size_t kRatioType = 1155;
constexpr size_t kPageLength = 1157;
constexpr size_t kComputerType = 1159;
constexpr size_t kTimePerDay = 1161;
constexpr size_t kDailyDownloadBytes = 1165;
constexpr size_t kUploadBytes = 1173;
constexpr size_t kDownloadBytes = 1177;
constexpr size_t kKillUser = 1184;
constexpr size_t kVipFlag = 1193;
constexpr TextField kUserComment{1205, 46};
constexpr size_t kUploadWeek = 1251;
constexpr size_t kDownloadWeek = 1255;
constexpr size_t kTopUploadCps = 1260;
constexpr size_t kTopDownloadCps = 1262;
constexpr size_t kByteCredit = 1264;
constexpr size_t kFileCredit = 1268;
constexpr size_t kUploadMonth = 1272;
constexpr size_t kDownloadMonth = 1276;
constexpr size_t kChatFlag = 1285;
constexpr size_t kComPort = 1306;
constexpr size_t kBaudRate = 1307;
constexpr size_t kLockRate = 1311;
constexpr size_t kActiveConference = 1315;
constexpr size_t kCallerNode = 1316;
constexpr size_t kMinutesLeft = 1317;
constexpr size_t kAnsiCaller = 1319;
constexpr size_t kLocalCall = 1383;
constexpr size_t kPortDriverType = 1384;
}  // namespace drop_field

namespace config_field {
constexpr TextField kBoardName{501, 1232 - 501};
constexpr TextField ComputerTypeName(size_t n) { return {1232 + 16 * n, 16}; }
constexpr TextField kDisplayFilePath{1798, 1920 - 1798};
constexpr TextField kThemeColour1{1920, 11};
constexpr TextField kThemeColour2{1931, 11};
constexpr TextField kThemeColour3{1942, 11};
constexpr TextField kThemeColour4{1953, 11};
constexpr TextField kChatSysopColour{3662, 11};
constexpr TextField kChatCallerColour{3673, 11};
constexpr TextField DoorName(size_t i) { return {3744 + 9 * i, 9}; }  // i = 1..100
constexpr size_t DoorSecurity(size_t i) { return 4652 + i; }          // i = 1..100
constexpr size_t kUartIrq = 5053;
constexpr size_t kUartBase = 5054;
constexpr TextField kBoardLocation{5271, 15211 - 5271};
}  // namespace config_field

namespace conference_field {
constexpr TextField kConfName{0, 17};
constexpr size_t kDirectoryCount = 10;
constexpr TextField Directory(size_t k) { return {17 + 67 * k, 67}; }  // k = 0..9
constexpr size_t kUploadDirIndex = 687;
}  // namespace conference_field

}  // namespace quillbrook
