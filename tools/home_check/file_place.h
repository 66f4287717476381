#pragma once
// How the checker names a file: its DOS name, the host path the door's
// resolver gives it, and why a drive letter lands where it does.
#include <string>
#include <string_view>

namespace quillbrook {
class Environment;
class FileSystem;
}  // namespace quillbrook

namespace quillbrook::home_check {

// "C:\BBS\PCEDOOR.DA1 -> /srv/bbs/BBS/PCEDOOR.DA1", or "... -> (no such
// directory)" when a directory on the way is missing.
std::string Place(FileSystem& files, std::string_view dosName);

// For a name with a drive letter whose QUILLBROOK_DRIVE_X is unset: a hint
// that the drive stands for "/". Empty otherwise.
std::string DriveHint(const Environment& environment, std::string_view dosName);

}  // namespace quillbrook::home_check
