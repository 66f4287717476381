#pragma once
// What a run of the door on this node, in this directory and with this
// environment, would use: the BBS files, the upload directories, the
// settings file, the caller's line and the call log.
#include "home_check/check_report.h"

namespace quillbrook {
struct Door;
}

namespace quillbrook::home_check {

// The door's flags must hold the node and the home directory. Returns the
// number of faults found.
int CheckHome(Door& door, CheckReport& report);

// Each part on its own, for CheckHome.
void CheckRecordFiles(Door& door, CheckReport& report);
void CheckConferences(Door& door, CheckReport& report);
void CheckSettingsFile(Door& door, CheckReport& report);
void CheckCallersLine(Door& door, CheckReport& report);
void CheckCallLog(Door& door, CheckReport& report);

}  // namespace quillbrook::home_check
