/*
 * Supplies the text that replaces each value macro of a line, "@USERNAME@" for example. One
 * constant table pairs a word with a plain function that takes the MacroSource and returns a new
 * string; templates over a field pointer make those functions for values that are simply a field.
 * ExpandMacros takes the table row by row and calls a row's function once for each occurrence it
 * replaces. Nothing is kept between calls: the records, the clock and the conference lookup all
 * come in through the source.
 */
#include "output/macro_values.h"

#include <array>
#include <vector>

#include "door/time_remaining.h"
#include "output/formatting.h"

namespace quillbrook {

namespace {

// Numbers: 16-bit words unsigned, 32-bit longs signed, width 0 unless named.
template <uint16_t Caller::*Field, int Width = 0>
std::string CallerWord(const MacroSource& source) {
  return NumberText(source.caller.*Field, Width);
}

// The field is a template argument, so each use is a separate plain function that fits the pointer
// in ValueMacro; a lambda capturing the field would not convert to it.
template <int32_t Caller::*Field>
std::string CallerLong(const MacroSource& source) {
  return NumberText(source.caller.*Field, 0);
}

template <std::string Caller::*Field>
std::string CallerText(const MacroSource& source) {
  return source.caller.*Field;
}

template <std::string Board::*Field>
std::string BoardText(const MacroSource& source) {
  return source.board.*Field;
}

// For words that only have to vanish: the macro is erased and an empty value put in its place.
std::string Nothing(const MacroSource&) { return {}; }

std::string RatioTypeName(const MacroSource& source) {
  constexpr std::array<const char*, 4> kNames = {"FILES+BYTES", "FILES ONLY", "BYTES ONLY",
                                                 "DISABLED"};
  uint16_t type = source.caller.ratioType;
  // Type 0 gives "FILES+BYTES" and 3 "DISABLED"; 4 or more would read past the array, so it gives
  // an empty text.
  return type < kNames.size() ? kNames[type] : "";
}

// A type past the end of the board's table names nothing.
std::string ComputerTypeName(const MacroSource& source) {
  const std::vector<std::string>& names = source.board.computerTypeNames;
  return source.caller.computerType < names.size() ? names[source.caller.computerType] : "";
}

std::string ConferenceName(const MacroSource& source) {
  // The lookup must be set, as calling an empty std::function throws.
  return source.conferenceName(source.caller.activeConference);
}

std::string TimeLeft(const MacroSource& source) {
  // The clock is read at each occurrence, so the value is that of the moment the line is expanded.
  return NumberText(TimeRemaining(source.callTime, source.clock.Now()), 3);
}

std::string Date(const MacroSource& source) { return DateText('M', source.clock.Now()); }
std::string Time(const MacroSource& source) { return TimeText(source.clock.Now()); }

std::string BaudRate(const MacroSource& source) { return NumberText(source.caller.line.baudRate, 0); }

std::string CallerNode(const MacroSource& source) {
  return NumberText(source.caller.node, 0);
}

// The BBS records hold no sysop's name. Screens written for this door kit
// have always shown the board's name here, so a sysop's existing screens
// keep reading as they did.
std::string SysopName(const MacroSource& source) { return source.board.name; }

// Nothing in the BBS's records counts the board's calls, so both counts
// read 0.
std::string ZeroCount(const MacroSource&) { return "0"; }

// The closing "@" is part of each name, which keeps "@RATIO@" from matching the start of
// "@RATIOTYPE@". Change the count together with the rows: too small does not compile, too large
// leaves entries with a null function.
constexpr std::array<ValueMacro, 37> kValueMacros = {{
    {"@CLREOL@", [](const MacroSource&) -> std::string { return "\x1b[0K"; }},
    {"@USERNAME@", CallerText<&Caller::name>},
    {"@LOCATION@", CallerText<&Caller::location>},
    {"@BOARDNAME@", BoardText<&Board::name>},
    {"@SYSOP@", SysopName},
    {"@BBSLOCATION@", BoardText<&Board::location>},
    {"@KITVERSION@", [](const MacroSource&) -> std::string { return "2.70"; }},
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
    {"@CLS@", [](const MacroSource&) -> std::string { return "\x1b[2J"; }},
}};

}  // namespace

// The span views a constant with static lifetime, so callers may keep it.
std::span<const ValueMacro> ValueMacros() { return kValueMacros; }

}  // namespace quillbrook
