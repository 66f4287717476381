#include "platform/files/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/files/dos_wildcard.h"

namespace quillbrook {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool EntryExists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

std::string Capitals(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = DosUpper(c);
  return upper;
}

const char* DirectoryForScan(const std::string& directory) {
  return directory.empty() ? "." : directory.c_str();
}

// Every entry name of a directory except "." and "..", handed to visit.
template <typename Visit>
bool ForEachEntry(const std::string& directory, Visit visit) {
  DIR* stream = opendir(DirectoryForScan(directory));
  if (stream == nullptr) return false;
  while (dirent* entry = readdir(stream)) {
    std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    visit(name, entry->d_type);
  }
  closedir(stream);
  return true;
}

bool IsDirectoryEntry(const std::string& directory, std::string_view name, unsigned char type) {
  if (type == DT_DIR) return true;
  if (type != DT_UNKNOWN && type != DT_LNK) return false;
  struct stat status;
  if (stat(JoinHostPath(directory, name).c_str(), &status) != 0) return true;  // gone or dangling
  return S_ISDIR(status.st_mode);
}

}  // namespace

DosPath SplitDosName(std::string_view dosName) {
  DosPath path;
  if (dosName.size() >= 2 && dosName[1] == ':' && IsLetter(dosName[0])) {
    path.drive = DosUpper(dosName[0]);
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

std::string JoinHostPath(std::string_view directory, std::string_view name) {
  std::string joined(directory);
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

std::optional<std::string> FindEntry(const std::string& directory, const std::string& component) {
  if (EntryExists(JoinHostPath(directory, component))) return component;
  std::string upper = Capitals(component);
  if (upper != component && EntryExists(JoinHostPath(directory, upper))) return upper;
  std::optional<std::string> first;
  ForEachEntry(directory, [&](std::string_view name, unsigned char) {
    if (EqualsIgnoringCase(name, component) && (!first || name < *first)) first = std::string(name);
  });
  return first;
}

std::optional<std::string> FirstNonDirectoryEntry(
    const std::string& directory, const std::function<bool(std::string_view)>& accepts) {
  std::optional<std::string> first;
  ForEachEntry(directory, [&](std::string_view name, unsigned char type) {
    if (first && name >= *first) return;
    if (!accepts(name) || IsDirectoryEntry(directory, name, type)) return;
    first = std::string(name);
  });
  return first;
}

DosNameResolver::DosNameResolver(const Environment& environment) : environment_(environment) {}

std::string DosNameResolver::BaseDirectory(const DosPath& path) const {
  if (path.drive != 0) {
    std::string root = environment_.Get(std::string("QUILLBROOK_DRIVE_") + path.drive);
    return root.empty() ? "/" : root;
  }
  return path.fromRoot ? "/" : "";
}

std::optional<std::string> DosNameResolver::ResolveParent(const DosPath& path) const {
  std::string directory = BaseDirectory(path);
  for (size_t i = 0; i + 1 < path.components.size(); ++i) {
    std::optional<std::string> entry = FindEntry(directory, path.components[i]);
    if (!entry) return std::nullopt;
    directory = JoinHostPath(directory, *entry);
  }
  // A component that turned out to be a file is no directory either.
  if (!directory.empty()) {
    struct stat status;
    if (stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
  }
  return directory;
}

std::optional<std::string> DosNameResolver::Resolve(std::string_view dosName) const {
  DosPath path = SplitDosName(dosName);
  std::string exact = BaseDirectory(path);
  for (const std::string& component : path.components) exact = JoinHostPath(exact, component);
  if (path.components.empty()) return exact.empty() ? std::string(".") : exact;
  // The name as written is by far the most common case: one stat.
  if (EntryExists(exact)) return exact;

  std::optional<std::string> directory = ResolveParent(path);
  if (!directory) return std::nullopt;
  const std::string& last = path.components.back();
  std::optional<std::string> entry = FindEntry(*directory, last);
  return JoinHostPath(*directory, entry ? *entry : last);
}

}  // namespace quillbrook
