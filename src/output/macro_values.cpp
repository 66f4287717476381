#include "output/macro_values.h"

#include <array>
#include <vector>

#include "door/door.h"
#include "door/door_records.h"
#include "door/time_remaining.h"
#include "output/formatting.h"
#include "records/conference.h"

namespace quillbrook {

namespace {

// Numbers: 16-bit words unsigned, 32-bit longs signed, width 0 unless named.
template <uint16_t Caller::*Field, int Width = 0>
std::string CallerWord(Door& door) {
  return NumberText(door.caller.*Field, Width);
}

template <int32_t Caller::*Field>
std::string CallerLong(Door& door) {
  return NumberText(door.caller.*Field, 0);
}

template <std::string Caller::*Field>
std::string CallerText(Door& door) {
  return door.caller.*Field;
}

template <std::string Board::*Field>
std::string BoardText(Door& door) {
  return door.board.*Field;
}

std::string Nothing(Door&) { return {}; }

std::string RatioTypeName(Door& door) {
  constexpr std::array<const char*, 4> kNames = {"FILES+BYTES", "FILES ONLY", "BYTES ONLY",
                                                 "DISABLED"};
  uint16_t type = door.caller.ratioType;
  return type < kNames.size() ? kNames[type] : "";
}

// A type past the end of the board's table names nothing.
std::string ComputerTypeName(Door& door) {
  const std::vector<std::string>& names = door.board.computerTypeNames;
  return door.caller.computerType < names.size() ? names[door.caller.computerType] : "";
}

std::string ConferenceName(Door& door) {
  ReadConference(door, door.caller.activeConference);
  return door.conference.name;
}

std::string TimeLeft(Door& door) {
  return NumberText(TimeRemaining(door.callTime, door.platform.clock.Now()), 3);
}

std::string Date(Door& door) { return DateText('M', door.platform.clock.Now()); }
std::string Time(Door& door) { return TimeText(door.platform.clock.Now()); }

std::string BaudRate(Door& door) { return NumberText(door.caller.line.baudRate, 0); }

std::string CallerNode(Door& door) {
  return NumberText(door.caller.node, 0);
}

// The BBS records hold no sysop's name. Screens written for this door kit
// have always shown the board's name here, so a sysop's existing screens
// keep reading as they did.
std::string SysopName(Door& door) { return door.board.name; }

// Nothing in the BBS's records counts the board's calls, so both counts
// read 0.
std::string ZeroCount(Door&) { return "0"; }

constexpr std::array<ValueMacro, 37> kValueMacros = {{
    {"@CLREOL@", [](Door&) -> std::string { return "\x1b[0K"; }},
    {"@USERNAME@", CallerText<&Caller::name>},
    {"@LOCATION@", CallerText<&Caller::location>},
    {"@BOARDNAME@", BoardText<&Board::name>},
    {"@SYSOP@", SysopName},
    {"@BBSLOCATION@", BoardText<&Board::location>},
    {"@KITVERSION@", [](Door&) -> std::string { return "2.70"; }},
    {"@SECLEVEL@", CallerWord<&Caller::securityLevel, 3>},
    {"@PHONENR@", CallerText<&Caller::phoneNumber>},
    {"@LASTTIME@", CallerText<&Caller::lastTimeOn>},
    {"@LASTDATE@", CallerText<&Caller::lastDateOn>},
    {"@LASTCONF@", CallerWord<&Caller::lastConference, 3>},
    {"@MPOSTED@", CallerWord<&Caller::messagesPosted>},
    {"@MRECEIVED@", CallerWord<&Caller::messagesReceived>},
    {"@UPS@", CallerWord<&Caller::uploadCount>},
    {"@DOWNS@", CallerWord<&Caller::downloadCount>},
    {"@RATIO@", CallerWord<&Caller::ratio>},
    {"@RATIOTYPE@", RatioTypeName},
    {"@COMPUTERTYPE@", ComputerTypeName},
    {"@TIMEDAY@", CallerWord<&Caller::timePerDay>},
    {"@TOPUPCPS@", CallerWord<&Caller::topUploadCps>},
    {"@TOPDOWNCPS@", CallerWord<&Caller::topDownloadCps>},
    {"@DOWNBDAY@", CallerLong<&Caller::dailyDownloadBytes>},
    {"@UPK@", CallerLong<&Caller::uploadBytes>},
    {"@DOWNK@", CallerLong<&Caller::downloadBytes>},
    {"@CONFNAME@", ConferenceName},
    {"@CALLS@", CallerWord<&Caller::timesCalled>},
    {"@TIMELEFT@", TimeLeft},
    {"@DATE@", Date},
    {"@TIME@", Time},
    {"@NODENR@", CallerNode},
    {"@TOTALCALLS@", ZeroCount},
    {"@TODAYCALLS@", ZeroCount},
    {"@BAUD@", BaudRate},
    {"@MOREOFF@", Nothing},
    {"@MOREON@", Nothing},
    {"@CLS@", [](Door&) -> std::string { return "\x1b[2J"; }},
}};

}  // namespace

std::span<const ValueMacro> ValueMacros() { return kValueMacros; }

}  // namespace quillbrook
