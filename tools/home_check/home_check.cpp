/*
 * Runs the four checks on one Door and sums them up in a closing line. They share the door's state
 * and the report's fault count, which is also the result; notes do not count.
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
  // Must stay first: it loads the drop file and configuration that CheckCallersLine relies on.
  CheckRecordFiles(door, report);
  CheckConferences(door, report);
  CheckSettingsFile(door, report);
  CheckCallersLine(door, report);
  report.Heading(report.Faults() == 0 ? "no faults: a run of the door would work"
                                      : std::to_string(report.Faults()) + " fault(s) found");
  return report.Faults();
}

}  // namespace quillbrook::home_check
