#pragma once
// The one resolver from a DOS name to a host path. Every file operation of
// the door goes through it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/environment.h"

namespace quillbrook {

// A DOS name taken apart. '\' and '/' both separate; empty components
// (doubled or trailing separators) are dropped.
struct DosPath {
  char drive = 0;            // 'A'..'Z', or 0 without a drive prefix
  bool fromRoot = false;     // the name (after any drive) starts with a separator
  std::vector<std::string> components;
};

DosPath SplitDosName(std::string_view dosName);

// Joins a host directory ("" is the current directory) and one entry name.
std::string JoinHostPath(std::string_view directory, std::string_view name);

// The entry of a host directory that a DOS component names: the name itself
// when it exists, else its all-capitals form, else the first entry in byte
// order whose name equals it case-insensitively. Trying the capitals before
// the scan changes no result (they are the first case variant in byte order)
// but makes the usual case a stat instead of a directory read.
std::optional<std::string> FindEntry(const std::string& directory, const std::string& component);

// The first entry of a host directory, in byte order of the names, that the
// predicate accepts, looking only at entries that are not directories.
std::optional<std::string> FirstNonDirectoryEntry(
    const std::string& directory, const std::function<bool(std::string_view)>& accepts);

class DosNameResolver {
 public:
  // A drive X: is the directory in QUILLBROOK_DRIVE_X (the letter in
  // capitals; unset or empty means '/'). "X:NAME" and "X:\NAME" both start
  // there: there is no current directory per drive. A name with a leading
  // separator and no drive starts at the host's '/'; any other name is
  // relative to the current directory and resolves to a relative host path.
  explicit DosNameResolver(const Environment& environment);

  // The host path of a DOS name, or nothing when a directory on the way does
  // not exist. The last component is the existing entry that it names or,
  // when there is none, the name as given (so the caller's open reports the
  // missing file itself).
  std::optional<std::string> Resolve(std::string_view dosName) const;

  // The host directory that holds the path's last component ("" for the
  // current directory), or nothing when it does not exist.
  std::optional<std::string> ResolveParent(const DosPath& path) const;

  std::string BaseDirectory(const DosPath& path) const;

 private:
  const Environment& environment_;
};

}  // namespace quillbrook
