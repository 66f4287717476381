/*
 * Finds the host path a DOS name stands for, whatever its case. Resolve splits the name, joins its
 * components as written and tries that path with one stat; failing that, it walks the directories
 * through indexes_, the cache the look-ups share. Prepare does the splitting and joining once for
 * a leading part and keeps the result. An index holds only until the next Lookup, so the walk
 * copies each name it finds into its path before asking again.
 */
#include "platform/files/dos_names.h"

#include <sys/stat.h>

#include <cstring>

#include "platform/files/dos_wildcard.h"
#include "platform/system/ascii.h"

namespace quillbrook {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool EntryExists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

bool IsDotEntry(std::string_view name) { return name == "." || name == ".."; }

// A hash taken eight bytes at a time: a directory path of a conference is
// two or three words.
uint64_t WordHash(std::string_view text) {
  // The length goes in first because the tail is padded with zeros: "ab" and "ab" plus a zero byte
  // would otherwise hash alike.
  uint64_t hash = text.size() * 0x9E3779B97F4A7C15ull;
  size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 32;
  }
  uint64_t tail = 0;
  std::memcpy(&tail, text.data() + at, text.size() - at);
  hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53ull;
  return hash ^ (hash >> 29);
}

}  // namespace

DosPath SplitDosName(std::string_view dosName) {
  DosPath path;
  if (dosName.size() >= 2 && dosName[1] == ':' && IsLetter(dosName[0])) {
    path.drive = AsciiUpper(dosName[0]);
    dosName.remove_prefix(2);
  }
  path.fromRoot = !dosName.empty() && IsSeparator(dosName[0]);
  size_t start = 0;
  while (start <= dosName.size()) {
    size_t end = start;
    while (end < dosName.size() && !IsSeparator(dosName[end])) ++end;
    if (end > start) path.components.emplace_back(dosName.substr(start, end - start));
    start = end + 1;
  }
  return path;
}

// Counts up to and including the last separator, else the drive prefix: 7 for C:MAIN\GEN, 2 for
// C:GEN, 0 for GEN.
size_t LeadingLength(std::string_view dosName) {
  for (size_t at = dosName.size(); at > 0; --at) {
    if (IsSeparator(dosName[at - 1])) return at;
  }
  return dosName.size() >= 2 && dosName[1] == ':' && IsLetter(dosName[0]) ? 2 : 0;
}

std::string JoinHostPath(std::string_view directory, std::string_view name) {
  std::string joined(directory);
  // An empty directory gets no slash, which would turn a relative name into one from the root.
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

DosNameResolver::DosNameResolver(const Environment& environment, DirectoryWatcher* watcher)
    : environment_(environment), indexes_(watcher) {}

// With a drive, fromRoot plays no part: C:GEN and C:\GEN start at the same directory. An empty
// result is the current directory.
std::string DosNameResolver::BaseDirectory(const DosPath& path) const {
  if (path.drive != 0) {
    std::string root = environment_.Get(std::string("QUILLBROOK_DRIVE_") + path.drive);
    return root.empty() ? "/" : root;
  }
  return path.fromRoot ? "/" : "";
}

std::string DosNameResolver::ExactPath(const DosPath& path) const {
  std::string exact = BaseDirectory(path);
  for (const std::string& component : path.components) exact = JoinHostPath(exact, component);
  return exact;
}

std::string DosNameResolver::ParentPath(const DosPath& path) const {
  std::string directory = BaseDirectory(path);
  // Written as i + 1 because size() - 1 would wrap round for a path without components.
  for (size_t i = 0; i + 1 < path.components.size(); ++i) directory = JoinHostPath(directory, path.components[i]);
  return directory;
}

bool DosNameResolver::ExpectsOtherCase(const DosPath& path) const {
  return !path.components.empty() && indexes_.CaseDiffersIn(ParentPath(path));
}

std::optional<DosNameResolver::Directory> DosNameResolver::LocateParent(const DosPath& path) {
  if (path.components.empty()) return std::nullopt;
  return LocateDirectory(path, path.components.size() - 1, ParentPath(path));
}

// Tries exactDirectory whole, then walks the first `count` components from the base, taking each
// one's spelling from its parent's index. A component without an entry ends the walk with nothing.
std::optional<DosNameResolver::Directory> DosNameResolver::LocateDirectory(const DosPath& path, size_t count,
                                                                           const std::string& exactDirectory) {
  // Directories named as they are on disk are the usual case: one stat.
  if (const DirectoryIndex* index = indexes_.Lookup(exactDirectory)) return Directory{exactDirectory, index};
  std::string directory = BaseDirectory(path);
  for (size_t i = 0; i < count; ++i) {
    const std::string& component = path.components[i];
    // Dot entries are joined as written, without asking the index, and stay in the resulting path.
    if (IsDotEntry(component)) {
      directory = JoinHostPath(directory, component);
      continue;
    }
    const DirectoryIndex* index = indexes_.Lookup(directory);
    std::optional<IndexedEntry> entry = index ? index->Find(component) : std::nullopt;
    if (!entry) return std::nullopt;
    directory = JoinHostPath(directory, entry->name);
  }
  // A component that turned out to be a file is no directory either.
  const DirectoryIndex* index = indexes_.Lookup(directory);
  if (!index) return std::nullopt;
  return Directory{directory, index};
}

// The hash only picks a slot; the comparison of the text decides, so a collision costs one look-up
// in prepared_. The mask needs kRecentSlots to be a power of two. The reference returned may end
// at a later call, when PrepareAnew empties the map.
DosNameResolver::Leading& DosNameResolver::Prepare(std::string_view leading) {
  Recent& recent = recent_[WordHash(leading) & (kRecentSlots - 1)];
  if (recent.prepared != nullptr && recent.leading == leading) return *recent.prepared;
  auto known = prepared_.find(leading);
  if (known == prepared_.end()) known = prepared_.emplace(std::string(leading), PrepareAnew(leading)).first;
  recent.leading.assign(leading);
  recent.prepared = &known->second;
  return known->second;
}

DosNameResolver::Leading DosNameResolver::PrepareAnew(std::string_view leading) {
  // The conference file names a few hundred directories at most; a file
  // that changes under the run cannot make this grow without end.
  if (prepared_.size() >= 4096) {
    prepared_.clear();
    // The slots point into prepared_, so they must be emptied with it, or Prepare would hand out a
    // dangling pointer.
    for (Recent& recent : recent_) recent.prepared = nullptr;
  }
  Leading prepared;
  // A separator ends the directories; a trailing one leaves an empty start
  // of the last component, which SplitDosName drops.
  prepared.directory = SplitDosName(leading);
  bool endsInSeparator = !leading.empty() && IsSeparator(leading.back());
  // Text after the last separator is the start of a name, not a directory: MAIN\GE gives partial
  // GE, one directory, exactDirectory MAIN and exactStart MAIN/GE.
  if (!endsInSeparator && !prepared.directory.components.empty()) {
    prepared.partial = prepared.directory.components.back();
    prepared.partialHasWildcard = HasWildcard(prepared.partial);
  }
  prepared.directories = prepared.directory.components.size() - (prepared.partial.empty() ? 0 : 1);
  prepared.exactDirectory = BaseDirectory(prepared.directory);
  for (size_t i = 0; i < prepared.directories; ++i) {
    prepared.exactDirectory = JoinHostPath(prepared.exactDirectory, prepared.directory.components[i]);
  }
  prepared.exactStart = JoinHostPath(prepared.exactDirectory, prepared.partial);
  return prepared;
}

bool DosNameResolver::ExpectsOtherCaseIn(Leading& prepared) const {
  if (prepared.otherCaseGeneration != indexes_.CaseGeneration()) {
    prepared.otherCase = indexes_.CaseDiffersIn(prepared.exactDirectory);
    prepared.otherCaseGeneration = indexes_.CaseGeneration();
  }
  return prepared.otherCase;
}

// Nothing comes back only when the parent directory is not found. A last component without an
// entry is joined as written, so the path returned need not exist.
std::optional<std::string> DosNameResolver::ResolveInOtherCase(const DosPath& path) {
  std::optional<Directory> directory = LocateParent(path);
  if (!directory) return std::nullopt;
  const std::string& last = path.components.back();
  std::optional<IndexedEntry> entry = IsDotEntry(last) ? std::nullopt : directory->index->Find(last);
  if (entry && entry->name != last) NoteOtherCase(directory->hostPath);
  return JoinHostPath(directory->hostPath, entry ? entry->name : std::string_view(last));
}

// For MAIN\Menu with main/menu on disk, the stat of MAIN/Menu fails, the walk finds main, and its
// index gives menu. The stat is skipped where the directory is already noted for names in another
// case.
std::optional<std::string> DosNameResolver::Resolve(std::string_view dosName) {
  DosPath path = SplitDosName(dosName);
  std::string exact = ExactPath(path);
  if (path.components.empty()) return exact.empty() ? std::string(".") : exact;
  // The name as written is by far the most common case: one stat.
  if (!ExpectsOtherCase(path) && EntryExists(exact)) return exact;
  return ResolveInOtherCase(path);
}

}  // namespace quillbrook
