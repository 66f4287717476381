/*
 * Words file problems as fragments that the caller joins into one line; nothing is opened here.
 * The path questions go to FileSystem, and an open's failure is read from the OpenResult it left.
 */
#include "records/file_problem.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/files/dos_names.h"

namespace quillbrook {

std::string NameAndHostPath(FileSystem& files, std::string_view dosName) {
  std::string text(dosName);
  std::optional<std::string> host = files.HostPath(dosName);
  if (!host) return text;
  // A relative host path is put behind the current directory: PCEDOOR.DA1 in /srv/door shows as
  // /srv/door/PCEDOOR.DA1.
  return text + " (" + (host->starts_with('/') ? *host : JoinHostPath(files.CurrentDirectory(), *host)) + ")";
}

std::string UnsetDriveNote(const Environment& environment, std::string_view dosName) {
  DosPath path = SplitDosName(dosName);
  if (path.drive == 0) return "";
  std::string variable = std::string("QUILLBROOK_DRIVE_") + path.drive;
  if (!environment.Get(variable).empty()) return "";
  return variable + " is unset, so " + path.drive + ": is /";
}

std::string WhyNotFound(FileSystem& files, const Environment& environment, std::string_view dosName) {
  std::string why;
  if (!files.HostPath(dosName)) {
    why = "a directory on the way does not exist";
  } else if (files.DirectoryExists(dosName)) {
    why = "a directory where the file should be";
  } else {
    why = "not found";
  }
  std::string drive = UnsetDriveNote(environment, dosName);
  // A file missing on an unset drive C gives "not found (QUILLBROOK_DRIVE_C is unset, so C: is
  // /)".
  return drive.empty() ? why : why + " (" + drive + ")";
}

bool ReadOnlyForTheDoor(const OpenResult& failed) {
  // A refused lock is ruled out first, since a lock can be refused with EACCES too.
  return !failed.lockRefused && (failed.hostError == EACCES || failed.hostError == EPERM || failed.hostError == EROFS);
}

std::string WhyNotOpened(const OpenResult& failed) {
  if (failed.lockRefused) return "locked by another program";
  // Ahead of strerror, which would word error 0 as success.
  if (failed.hostError == 0) return "not a plain file";
  if (ReadOnlyForTheDoor(failed)) {
    return std::string("read-only for the door, which opens it for reading and writing: ") +
           std::strerror(failed.hostError);
  }
  return std::strerror(failed.hostError);
}

}  // namespace quillbrook
