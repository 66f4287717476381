#include "home_check/file_place.h"

#include <optional>

#include "platform/files/dos_names.h"
#include "platform/files/files.h"

namespace quillbrook::home_check {

std::string Place(FileSystem& files, std::string_view dosName) {
  std::optional<std::string> host = files.HostPath(dosName);
  std::string place(dosName);
  place += " -> ";
  if (!host) return place + "(no such directory)";
  // A name without a drive or a leading separator is the door's directory's.
  if (!host->starts_with('/')) place += JoinHostPath(files.CurrentDirectory(), *host);
  else place += *host;
  return place;
}

}  // namespace quillbrook::home_check
