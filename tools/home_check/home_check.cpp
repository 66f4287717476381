/*
 * Runs the five checks in turn on one Door and one CheckReport, then turns the report's counts
 * into a verdict. The record files come first because that check also loads the drop file and the
 * system configuration into the Door for the checks after it. Findings are printed as they are
 * made; only the names of files that are not writable are kept for the end.
 */
#include "home_check/home_check.h"

#include <string>

#include "door/door.h"

namespace quillbrook::home_check {

int CheckHome(Door& door, CheckReport& report) {
  const std::string pcexpress = door.platform.environment.Get("PCEXPRESS");
  report.Heading("quillbrook-check: node " + std::to_string(door.flags.nodeNumber) + ", PCEXPRESS " +
                 (pcexpress.empty() ? std::string("unset (the BBS files are looked for here)")
                                    : "\"" + pcexpress + "\"") +
                 ", door directory " + door.platform.files.CurrentDirectory());
  CheckRecordFiles(door, report);
  CheckConferences(door, report);
  CheckSettingsFile(door, report);
  CheckCallersLine(door, report);
  CheckCallLog(door, report);
  const std::string warnings =
      report.Warnings() == 0 ? "" : ", " + std::to_string(report.Warnings()) + " warning(s)";
  // Warnings are added to the verdict but do not change it: 0 faults and 2 warnings still read "no
  // faults" and return 0.
  report.Heading(report.Faults() == 0 ? "no faults: a run of the door would work" + warnings
                                      : std::to_string(report.Faults()) + " fault(s) found" + warnings);
  // Tested apart from the fault count, since a system configuration that cannot be written is only
  // a note when the call is not remote, yet is listed here.
  if (!report.NotWritableFiles().empty()) {
    // Each is named above; together they are one fix.
    std::string files;
    for (const std::string& file : report.NotWritableFiles()) files += (files.empty() ? "" : ", ") + file;
    report.Heading("this user may not write " + files +
                   ": the door opens the drop file, the system configuration, the conference list and the "
                   "upload log for reading and writing, though it writes only the drop file: a drop file it "
                   "may not write is taken as missing (\"No dropfile found!\"), a system configuration makes "
                   "the call local, an upload log leaves the call without a report, a conference list "
                   "without conference names");
  }
  return report.Faults();
}

}  // namespace quillbrook::home_check
