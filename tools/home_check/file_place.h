#pragma once
// How the checker names a file: its DOS name and the host path the door's
// resolver gives it.
#include <string>
#include <string_view>

namespace quillbrook {
class FileSystem;
}  // namespace quillbrook

namespace quillbrook::home_check {

// "C:\BBS\PCEDOOR.DA1 -> /srv/bbs/BBS/PCEDOOR.DA1", or "... -> (no such
// directory)" when a directory on the way is missing.
std::string Place(FileSystem& files, std::string_view dosName);

}  // namespace quillbrook::home_check
