#pragma once
// The one resolver from a DOS name to a host path. Every file operation of
// the door goes through it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/files/directory_index.h"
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

// How much of a DOS name comes before the text of its last component: up to
// the last separator, else the drive prefix, else nothing.
size_t LeadingLength(std::string_view dosName);

// Joins a host directory ("" is the current directory) and one entry name.
std::string JoinHostPath(std::string_view directory, std::string_view name);

class DosNameResolver {
 public:
  // A drive X: is the directory in QUILLBROOK_DRIVE_X (the letter in
  // capitals; unset or empty means '/'). "X:NAME" and "X:\NAME" both start
  // there: there is no current directory per drive. A name with a leading
  // separator and no drive starts at the host's '/'; any other name is
  // relative to the current directory and resolves to a relative host path.
  // The watcher (none: directories go without watches) must outlive the
  // resolver.
  explicit DosNameResolver(const Environment& environment, DirectoryWatcher* watcher = nullptr);

  // The host path of a DOS name, or nothing when a directory on the way does
  // not exist. The last component is the existing entry that it names or,
  // when there is none, the name as given (so the caller's open reports the
  // missing file itself). Each component is taken as written when that
  // entry exists, else the first entry in byte order that equals it
  // case-insensitively.
  std::optional<std::string> Resolve(std::string_view dosName);

  // The same for a path whose name as written was just found missing: only
  // the case-insensitive look-ups are left to do.
  std::optional<std::string> ResolveInOtherCase(const DosPath& path);

  // The host path made of the name's components as written, and that of
  // the directory holding its last component.
  std::string ExactPath(const DosPath& path) const;
  std::string ParentPath(const DosPath& path) const;

  // True when names in the path's directory (named as written) were lately
  // found there only in another case: asking its index first then costs one
  // stat of the directory instead of a failed stat of the name as written.
  bool ExpectsOtherCase(const DosPath& path) const;
  bool ExpectsOtherCaseIn(const std::string& hostDirectory) const { return indexes_.CaseDiffersIn(hostDirectory); }
  // Moves on whenever an answer of ExpectsOtherCase may have changed.
  uint64_t CaseGeneration() const { return indexes_.CaseGeneration(); }
  // Remembers that a name was found only in another case in the directory.
  void NoteOtherCase(const std::string& hostDirectory) { indexes_.NoteCaseDiffersIn(hostDirectory); }

  struct Directory {
    std::string hostPath;         // "" for the current directory
    const DirectoryIndex* index;  // holds until the next look-up
  };
  // The host directory that holds the path's last component, with its
  // index, or nothing when it does not exist.
  std::optional<Directory> LocateParent(const DosPath& path);
  // The host directory named by the path's first `count` components, which
  // make `exactDirectory` when taken as written.
  std::optional<Directory> LocateDirectory(const DosPath& path, size_t count, const std::string& exactDirectory);

  // The leading part of DOS names that are that part followed directly by
  // a name without separators (a conference's upload directory and an
  // uploaded file's name), taken apart once for all the names after it.
  struct Leading {
    DosPath directory;           // the components naming directories, then the start of the last
    size_t directories = 0;      // how many of them name directories
    std::string partial;         // the start of the last component ("" after a separator)
    bool partialHasWildcard = false;
    std::string exactDirectory;  // the host directory as written
    std::string exactStart;      // the host path as written up to the name
    // ExpectsOtherCaseIn of the directory, as of a generation of the indexes.
    bool otherCase = false;
    uint64_t otherCaseGeneration = UINT64_MAX;
  };
  // Holds until the next call.
  Leading& Prepare(std::string_view leading);
  bool ExpectsOtherCaseIn(Leading& prepared) const;

  std::string BaseDirectory(const DosPath& path) const;

  // See DirectoryIndexCache::LetNoticesLag, DropWatches and SetScanCheck.
  void LetNoticesLag(bool lag) { indexes_.LetNoticesLag(lag); }
  void DropWatches() { indexes_.DropWatches(); }
  void SetScanCheck(std::function<void()> check) { indexes_.SetScanCheck(std::move(check)); }

 private:
  Leading PrepareAnew(std::string_view leading);

  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };

  const Environment& environment_;
  DirectoryIndexCache indexes_;
  std::unordered_map<std::string, Leading, TextHash, std::equal_to<>> prepared_;
  // A direct-mapped memo in front of prepared_: a leading part looked up
  // for every record costs a hash of a few words and a compare.
  struct Recent {
    std::string leading;
    Leading* prepared = nullptr;
  };
  static constexpr size_t kRecentSlots = 1024;  // a power of two
  std::vector<Recent> recent_ = std::vector<Recent>(kRecentSlots);
};

}  // namespace quillbrook
