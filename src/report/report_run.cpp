#include "report/report_run.h"

#include "call/startup.h"
#include "door/door.h"
#include "door/door_records.h"
#include "door/ending.h"
#include "door/local_screen.h"
#include "output/door_printer.h"
#include "output/formatting.h"
#include "output/output_path.h"
#include "platform/system/program_end.h"
#include "records/file_problem.h"
#include "report/dates.h"
#include "report/report.h"
#include "report/screens.h"
#include "report/tally.h"
#include "report/upload_log.h"

namespace quillbrook {

namespace {

// Whether the banner starts where the cursor stands or on a new line.
enum class BannerStart : uint8_t { kAtCursor, kOnANewLine };

[[noreturn]] void EndWithBanner(Door& door, BannerStart start, const TextWithValues& message) {
  door.flags.ansiOn = true;
  if (start == BannerStart::kOnANewLine) PrintNewLine(PrinterOf(door));
  TitleBox(door.platform.local, kDoorTitle, kMakersNotice);
  PrintLine(PrinterOf(door), message);
  throw ProgramEnd(0);
}

// Each screen's cause goes to standard error first, where a BBS that hides
// the local screen (a caller on standard I/O) or logs it keeps it.
void CheckInputs(Door& door) {
  if (!door.flags.dropFileRead) {
    TellSysop(door.platform.errors, "no drop file: " + door.dropFileMissing);
    // The call runs local and its screen reaches nobody where standard I/O
    // is the caller's (a socket-activated service, a missing home): the
    // caller gets its line, plain.
    door.platform.lines.TellCallerOnStandardIo("Error: No dropfile found!");
    DecideReason(door.outcome, "no drop file");
    EndWithBanner(door, BannerStart::kAtCursor, TextWithValues("  |07Error: No dropfile found!"));
  }
  FileSystem& files = door.platform.files;
  const Environment& environment = door.platform.environment;
  if (!files.FileExists("QUILLBY.INI")) {
    TellSysop(door.platform.errors, "no settings file: " + NameAndHostPath(files, "QUILLBY.INI") + ": " +
                        WhyNotFound(files, environment, "QUILLBY.INI") + " in the door's directory");
    DecideReason(door.outcome, "no settings file");
    EndWithBanner(door, BannerStart::kOnANewLine, TextWithValues("|07  QUILLBY.INI not found!|07"));
  }
  const std::string logName = UploadLogPath(door.flags.homeDirectory);
  if (!files.FileExists(logName)) {
    TellSysop(door.platform.errors, "no upload log: " + NameAndHostPath(files, logName) + ": " +
                        WhyNotFound(files, environment, logName));
    DecideReason(door.outcome, "no upload log");
    EndWithBanner(door, BannerStart::kOnANewLine, TextWithValues("|07  ")
                                  .AddValue(UpperText(door.flags.homeDirectory))
                                  .Add(UpperText(kUploadLogName) + " not found!|07"));
  }
}

void Greet(Door& door) {
  PrintNewLine(PrinterOf(door));
  PrintNewLine(PrinterOf(door));
  PrintLine(PrinterOf(door), "@X03Quillbrook v1.0:@X07");
  PrintNewLine(PrinterOf(door));
  PrintLine(PrinterOf(door), TextWithValues("Welcome back, ")
                      .AddValue(door.caller.name)
                      .Add("..."));
  SetLocalCursor(door.platform.local, door.localScreen, 'N');
}

}  // namespace

void RunReport(Door& door, const std::vector<std::string>& arguments) {
  DoorInit(door, arguments);
  LocalTime now = door.platform.clock.Now();
  ReportDates dates = BuildReportDates(now.year, now.month, now.day);
  Report report;
  report.todayText = dates.today;
  report.yesterdayText = dates.yesterday;
  CheckInputs(door);
  Greet(door);
  report.settings = ReadReportSettings(door);
  PrintLine(PrinterOf(door), "@X07" + report.settings.introText);
  const TallyResult tallied = TallyUploadLog(door, report);
  // The upload directories have all been looked at: what served only those
  // look-ups goes now, not at the exit, where the BBS waits.
  door.platform.files.LookUpsDone();
  if (tallied == TallyResult::Counted) {
    ShowReport(door, report);
  } else {
    DecideReason(door.outcome, "the upload log cannot be opened");
  }
  RestoreLocalCursor(door.platform.local, door.localScreen);
  DecideReason(door.outcome, "report shown");
  throw ProgramEnd(0);
}

}  // namespace quillbrook
