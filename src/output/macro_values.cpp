#include "output/macro_values.h"

#include <array>

#include "door/conference.h"
#include "door/door.h"
#include "door/time_remaining.h"
#include "output/formatting.h"

namespace quillbrook {

namespace {

// Numbers: 16-bit words unsigned, 32-bit longs signed, width 0 unless named.
template <size_t Offset, int Width = 0>
std::string DropWord(Door& door) {
  return NumberText(door.drop.Word(Offset), Width);
}

template <size_t Offset>
std::string DropLong(Door& door) {
  return NumberText(door.drop.Long(Offset), 0);
}

template <const TextField& Field>
std::string DropText(Door& door) {
  return door.drop.Text(Field);
}

template <const TextField& Field>
std::string ConfigText(Door& door) {
  return door.config.Text(Field);
}

std::string Nothing(Door&) { return {}; }

std::string RatioTypeName(Door& door) {
  constexpr std::array<const char*, 4> kNames = {"FILES+BYTES", "FILES ONLY", "BYTES ONLY",
                                                 "DISABLED"};
  uint16_t type = door.drop.Word(drop_field::kRatioType);
  return type < kNames.size() ? kNames[type] : "";
}

// The table of computer type names has no stated end; an index whose entry
// would lie past the end of the record names nothing.
std::string ComputerTypeName(Door& door) {
  TextField entry = config_field::ComputerTypeName(door.drop.Word(drop_field::kComputerType));
  if (entry.offset + entry.size > SystemConfigRecord::kSize) return {};
  return door.config.Text(entry);
}

std::string ConferenceName(Door& door) {
  ReadConference(door, door.drop.Byte(drop_field::kActiveConference));
  return door.currentConference.Text(conference_field::kConfName);
}

std::string TimeLeft(Door& door) {
  return NumberText(TimeRemaining(door.callTime, door.platform.clock.Now()), 3);
}

std::string Date(Door& door) { return DateText('M', door.platform.clock.Now()); }
std::string Time(Door& door) { return TimeText(door.platform.clock.Now()); }

std::string CallerNode(Door& door) {
  return NumberText(door.drop.Byte(drop_field::kCallerNode), 0);
}

// The BBS records hold no sysop's name. Screens written for this door kit
// have always shown the board's name here, so a sysop's existing screens
// keep reading as they did.
std::string SysopName(Door& door) { return door.config.Text(config_field::kBoardName); }

// Nothing in the BBS's records counts the board's calls, so both counts
// read 0.
std::string ZeroCount(Door&) { return "0"; }

constexpr std::array<ValueMacro, 37> kValueMacros = {{
    {"@CLREOL@", [](Door&) -> std::string { return "\x1b[0K"; }},
    {"@USERNAME@", DropText<drop_field::kUserName>},
    {"@LOCATION@", DropText<drop_field::kUserLocation>},
    {"@BOARDNAME@", ConfigText<config_field::kBoardName>},
    {"@SYSOP@", SysopName},
    {"@BBSLOCATION@", ConfigText<config_field::kBoardLocation>},
    {"@KITVERSION@", [](Door&) -> std::string { return "2.70"; }},
    {"@SECLEVEL@", DropWord<drop_field::kSecurityLevel, 3>},
    {"@PHONENR@", DropText<drop_field::kPhoneNumber>},
    {"@LASTTIME@", DropText<drop_field::kLastTimeOn>},
    {"@LASTDATE@", DropText<drop_field::kLastDateOn>},
    {"@LASTCONF@", DropWord<drop_field::kLastConference, 3>},
    {"@MPOSTED@", DropWord<drop_field::kMessagesPosted>},
    {"@MRECEIVED@", DropWord<drop_field::kMessagesReceived>},
    {"@UPS@", DropWord<drop_field::kUploadCount>},
    {"@DOWNS@", DropWord<drop_field::kDownloadCount>},
    {"@RATIO@", DropWord<drop_field::kRatio>},
    {"@RATIOTYPE@", RatioTypeName},
    {"@COMPUTERTYPE@", ComputerTypeName},
    {"@TIMEDAY@", DropWord<drop_field::kTimePerDay>},
    {"@TOPUPCPS@", DropWord<drop_field::kTopUploadCps>},
    {"@TOPDOWNCPS@", DropWord<drop_field::kTopDownloadCps>},
    {"@DOWNBDAY@", DropLong<drop_field::kDailyDownloadBytes>},
    {"@UPK@", DropLong<drop_field::kUploadBytes>},
    {"@DOWNK@", DropLong<drop_field::kDownloadBytes>},
    {"@CONFNAME@", ConferenceName},
    {"@CALLS@", DropWord<drop_field::kTimesCalled>},
    {"@TIMELEFT@", TimeLeft},
    {"@DATE@", Date},
    {"@TIME@", Time},
    {"@NODENR@", CallerNode},
    {"@TOTALCALLS@", ZeroCount},
    {"@TODAYCALLS@", ZeroCount},
    {"@BAUD@", DropLong<drop_field::kBaudRate>},
    {"@MOREOFF@", Nothing},
    {"@MOREON@", Nothing},
    {"@CLS@", [](Door&) -> std::string { return "\x1b[2J"; }},
}};

}  // namespace

std::span<const ValueMacro> ValueMacros() { return kValueMacros; }

}  // namespace quillbrook
