/*
 * Lays out on disk what a run of the door reads: directories, settings, drop file, system and
 * conference records, and an upload log. A derived fixture or a test then overwrites single
 * pieces, as RemoteCallHome does with the settings and the drop file.
 */
#include "support/report_home.h"

namespace quillbrook::testing {

const char* const kReportSettings =
    "[report]\r\nFrame=@X08\r\nNumber=@X0B\r\nName=@X0F\r\nToday=@X0A\r\nYesterday=@X02\r\n"
    "Gone=@X0C\r\nTotal=@X0E\r\nBytes=@X0D\r\nNoUploads=@X0E\r\n;\r\n;\r\n"
    "Intro=Counting...\r\nNone=Nothing new here.\r\nPause=No\r\nPrompt=\r\n";
const char* const kPausingSettings =
    "[report]\r\nFrame=@X08\r\nNumber=@X0B\r\nName=@X0F\r\nToday=@X0A\r\nYesterday=@X02\r\n"
    "Gone=@X0C\r\nTotal=@X0E\r\nBytes=@X0D\r\nNoUploads=@X0E\r\n;\r\n;\r\n"
    "Intro=Counting...\r\nNone=Nothing new here.\r\nPause=Yes\r\nPrompt=Press a key...\r\n";

ReportHome::ReportHome() {
  home.MakeDirectory("BBS");
  home.MakeDirectory("DOOR");
  home.MakeDirectory("UP/MAIN");
  home.Write("DOOR/QUILLBY.INI", kReportSettings);
  drop = bbs_home::SampleDropFile();
  // Set before WriteDropFile, which puts the record on disk; RemoteCallHome's check of the minutes
  // written back relies on 45.
  drop.SetInteger(drop_field::kMinutesLeft, 45);
  WriteDropFile();
  bbs_home::WriteRecords(home / "BBS/EXPRESS.CF1", std::vector{bbs_home::SampleSystemConfig()});
  bbs_home::WriteRecords(home / "BBS/CONFER.CFG",
                         std::vector{bbs_home::MakeConference("Main Board", "C:\\UP\\MAIN\\"),
                                     bbs_home::MakeConference("Second", "C:\\UP\\MAIN\\")});
  // Starts with a log of no uploads; a later call supplies a test's own records.
  Log({});
}

}  // namespace quillbrook::testing
