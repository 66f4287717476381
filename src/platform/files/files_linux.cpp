#include "platform/files/files_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <vector>

#include "platform/files/directory_watch_linux.h"
#include "platform/files/dos_error_linux.h"
#include "platform/files/dos_wildcard.h"
#include "platform/files/file_linux.h"
#include "platform/system/program_end.h"

namespace quillbrook {

namespace {

// O_NONBLOCK keeps a FIFO put where a file should be from holding the open
// until some writer came; on a plain file it changes nothing, so it stays.
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// DOS gives 12 for an access or sharing code it does not know.
constexpr uint8_t kInvalidAccess = 12;
// FileExists looks at no more of a name than DOS's 79-character path buffer.
constexpr size_t kFileExistsNameLimit = 79;

std::optional<int> AccessFlags(uint8_t dosOpenMode) {
  switch (dosOpenMode & 0x07) {
    case 0: return O_RDONLY;
    case 1: return O_WRONLY;
    case 2: return O_RDWR;
    default: return std::nullopt;
  }
}

enum class SharingLock { kNone, kRead, kWrite, kUnknownMode };

SharingLock SharingLockFor(uint8_t dosOpenMode) {
  switch (dosOpenMode & 0x70) {
    case 0x00:  // compatibility
    case open_mode::kDenyNone: return SharingLock::kNone;
    case open_mode::kDenyWrite: return SharingLock::kRead;
    case open_mode::kDenyRead:
    case open_mode::kDenyAll: return SharingLock::kWrite;
    default: return SharingLock::kUnknownMode;
  }
}

// A write lock (the write-back's) is also taken as a flock(2) lock, which
// Linux keeps apart from fcntl's: BBS programs that lock with flock see the
// door at work as those that lock with fcntl do. Refused, it is a sharing
// violation like a refused fcntl lock; a file system without flock locks
// leaves the fcntl lock alone. Both go with the descriptor.
bool LockWholeFile(int fd, SharingLock sharing) {
  struct flock lock {};
  lock.l_type = sharing == SharingLock::kRead ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however far the file grows
  if (fcntl(fd, F_OFD_SETLK, &lock) != 0) return false;
  if (sharing != SharingLock::kWrite || flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  return errno != EWOULDBLOCK;
}

OpenResult Failed(uint8_t dosError, int hostError = 0) { return OpenResult{nullptr, dosError, false, hostError}; }

int32_t SaturatedSize(off_t size) {
  return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

std::optional<struct stat> StatOf(const std::string& hostPath) {
  struct stat status;
  if (stat(hostPath.c_str(), &status) != 0) return std::nullopt;
  return status;
}

// Where the name as written is missing, the case-insensitive look-up may
// still find it.
bool NotThere(int errnoValue) { return errnoValue == ENOENT || errnoValue == ENOTDIR; }

int OpenErrorNumber(int errnoValue) {
  return errnoValue == EISDIR ? dos_error::kAccessDenied : DosErrorFromErrno(errnoValue);
}

int OpenInOtherCase(DosNameResolver& resolver, const DosPath& path, int flags, uint8_t& dosError) {
  std::optional<std::string> hostPath = resolver.ResolveInOtherCase(path);
  if (!hostPath) {
    dosError = dos_error::kPathNotFound;
    return -1;
  }
  int fd = open(hostPath->c_str(), flags);
  dosError = fd >= 0 ? 0 : OpenErrorNumber(errno);
  return fd;
}

// A name without a leading part (a bare name, a drive alone): there is
// nothing to take apart once.
int OpenBareName(DosNameResolver& resolver, std::string_view dosName, int flags, uint8_t& dosError, std::string& exact) {
  DosPath path = SplitDosName(dosName);
  if (!resolver.ExpectsOtherCase(path)) {
    exact = resolver.ExactPath(path);
    int fd = open(exact.empty() ? "." : exact.c_str(), flags);
    if (fd >= 0 || !NotThere(errno) || path.components.empty()) {
      dosError = fd >= 0 ? 0 : OpenErrorNumber(errno);
      return fd;
    }
  }
  return OpenInOtherCase(resolver, path, flags, dosError);
}

// Only plain files are the door's files. A read-and-write open of a
// directory fails by itself, and whatever else cannot be positioned (a
// FIFO, a socket, a terminal) could hold a read; a read-only open can also
// meet a directory, so its type is looked at.
bool IsUsableFile(int fd, int access) {
  if (access != O_RDONLY) return lseek(fd, 0, SEEK_CUR) >= 0;
  struct stat status;
  return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// The entries a DOS search for the pattern finds, in the order it takes
// them: matches of a wildcard in byte order; for a plain name the name as
// written, then its other cases in byte order.
void Candidates(const DirectoryIndex& index, std::string_view pattern, std::vector<IndexedEntry>& found) {
  if (HasWildcard(pattern)) {
    found.clear();
    index.ForEach([&](const IndexedEntry& entry) {
      if (DosWildcardMatch(pattern, entry.name)) found.push_back(entry);
    });
    std::sort(found.begin(), found.end(), [](const IndexedEntry& a, const IndexedEntry& b) { return a.name < b.name; });
    return;
  }
  index.CaseVariants(pattern, found);
  auto asWritten = std::find_if(found.begin(), found.end(), [&](const IndexedEntry& entry) { return entry.name == pattern; });
  if (asWritten != found.end()) std::rotate(found.begin(), asWritten, asWritten + 1);
}

// What a name given after a leading part is, in one pass over it.
struct NameKind {
  bool oneEntry;  // no separator, no drive: one entry of the directory
  bool wildcard;
};

NameKind KindOfName(std::string_view name) {
  bool separator = false, wildcard = false;
  for (char c : name) {
    separator |= c == '\\' || c == '/' || c == ':';
    wildcard |= c == '*' || c == '?';
  }
  return {!separator && !name.empty(), wildcard};
}

}  // namespace

LinuxFileSystem::LinuxFileSystem(const Environment& environment)
    : ownWatcher_(std::make_unique<InotifyDirectoryWatcher>()), resolver_(environment, ownWatcher_.get()) {}

LinuxFileSystem::LinuxFileSystem(const Environment& environment, DirectoryWatcher& watcher)
    : resolver_(environment, &watcher) {}

void LinuxFileSystem::SetScanCheck(std::function<void()> check) { resolver_.SetScanCheck(std::move(check)); }

OpenResult LinuxFileSystem::Open(std::string_view dosName, uint8_t dosOpenMode) {
  std::optional<int> access = AccessFlags(dosOpenMode);
  SharingLock sharing = SharingLockFor(dosOpenMode);
  if (!access || sharing == SharingLock::kUnknownMode) return Failed(kInvalidAccess);

  uint8_t dosError = 0;
  int fd = OpenByName(dosName, *access | kOpenFlags, dosError);
  if (fd < 0) return Failed(dosError, errno);
  if (!IsUsableFile(fd, *access)) {
    close(fd);
    return Failed(dos_error::kAccessDenied);
  }
  if (sharing != SharingLock::kNone && !LockWholeFile(fd, sharing)) {
    const int lockError = errno;
    const bool heldByOther = lockError == EAGAIN || lockError == EACCES;
    close(fd);
    OpenResult violation = Failed(dos_error::kAccessDenied, lockError);  // a sharing violation
    violation.lockRefused = heldByOther;
    return violation;
  }
  return OpenResult{std::make_unique<LinuxFile>(fd), 0};
}

// The same name is opened again and again (the conference file for every
// record of the log): its host path as written is kept from the last open,
// until the indexes learn of names found in another case only.
int LinuxFileSystem::OpenByName(std::string_view dosName, int flags, uint8_t& dosError) {
  if (dosName != lastOpened_.dosName || lastOpened_.caseGeneration != resolver_.CaseGeneration()) {
    size_t leading = LeadingLength(dosName);
    if (leading == dosName.size()) return OpenBareName(resolver_, dosName, flags, dosError, exactFile_);
    DosNameResolver::Leading& prepared = resolver_.Prepare(dosName.substr(0, leading));
    lastOpened_.asWritten = !resolver_.ExpectsOtherCaseIn(prepared);
    lastOpened_.exact.assign(prepared.exactStart).append(dosName.substr(leading));
    lastOpened_.dosName.assign(dosName);
    lastOpened_.caseGeneration = resolver_.CaseGeneration();
  }
  if (lastOpened_.asWritten) {
    int fd = open(lastOpened_.exact.c_str(), flags);
    if (fd >= 0 || !NotThere(errno)) {
      dosError = fd >= 0 ? 0 : OpenErrorNumber(errno);
      return fd;
    }
  }
  return OpenInOtherCase(resolver_, SplitDosName(dosName), flags, dosError);
}

// Open, lock, positioned reads and close on the bare descriptor. Where Open
// asks whether a read-and-write descriptor can be positioned, the positioned
// read itself tells: whatever cannot be (a FIFO, a terminal) fails it with
// ESPIPE, and that is a failed open, as there.
RecordRead LinuxFileSystem::ReadRecord(std::string_view dosName, uint8_t dosOpenMode, uint64_t offset,
                                       uint8_t* buffer, size_t count) {
  RecordRead result;
  std::optional<int> access = AccessFlags(dosOpenMode);
  SharingLock sharing = SharingLockFor(dosOpenMode);
  if (!access || sharing == SharingLock::kUnknownMode) {
    result.dosError = kInvalidAccess;
    return result;
  }
  int fd = OpenByName(dosName, *access | kOpenFlags, result.dosError);
  if (fd < 0) return result;
  const bool usable = *access != O_RDONLY || IsUsableFile(fd, *access);
  if (!usable || (sharing != SharingLock::kNone && !LockWholeFile(fd, sharing))) {
    close(fd);
    result.dosError = dos_error::kAccessDenied;
    return result;
  }
  result.opened = true;
  if (offset > static_cast<uint64_t>(INT64_MAX) - count) {
    result.failed = true;
    result.dosError = kDosSeekError;
    close(fd);
    return result;
  }
  do {
    ssize_t got = pread(fd, buffer + result.bytes, count - result.bytes, static_cast<off_t>(offset + result.bytes));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == ESPIPE) {
      result = RecordRead{false, false, dos_error::kAccessDenied, 0};
      break;
    }
    if (got < 0) {
      result.failed = true;
      result.dosError = DosTransferError(errno, kDosReadFault);
      break;
    }
    if (got == 0) break;
    result.bytes += static_cast<size_t>(got);
  } while (result.bytes < count);
  close(fd);
  return result;
}

bool LinuxFileSystem::FileExists(std::string_view dosName) {
  dosName = dosName.substr(0, kFileExistsNameLimit);
  if (HasWildcard(dosName)) return false;
  std::optional<std::string> hostPath = resolver_.Resolve(dosName);
  if (!hostPath) return false;
  std::optional<struct stat> status = StatOf(*hostPath);
  return status && !S_ISDIR(status->st_mode);
}

bool LinuxFileSystem::DirectoryExists(std::string_view dosName) {
  std::optional<std::string> hostPath = resolver_.Resolve(dosName);
  if (!hostPath) return false;
  std::optional<struct stat> status = StatOf(hostPath->empty() ? "." : *hostPath);
  return status && S_ISDIR(status->st_mode);
}

int32_t LinuxFileSystem::FirstMatchSize(std::string_view dosName) {
  DosPath path = SplitDosName(dosName);
  if (path.components.empty()) return -1;
  std::string directory = resolver_.ParentPath(path);
  bool otherCase = resolver_.ExpectsOtherCaseIn(directory);
  const std::string& pattern = path.components.back();
  return FirstMatchSizeIn(path, path.components.size() - 1, directory, pattern, HasWildcard(pattern),
                          resolver_.ExactPath(path), otherCase);
}

int32_t LinuxFileSystem::FirstMatchSize(std::string_view leading, std::string_view name) {
  const NameKind kind = KindOfName(name);
  if (!kind.oneEntry) return FileSystem::FirstMatchSize(leading, name);
  DosNameResolver::Leading& prepared = resolver_.Prepare(leading);
  exactFile_.assign(prepared.exactStart).append(name);
  std::string_view pattern = name;
  if (!prepared.partial.empty()) pattern = lastComponent_.assign(prepared.partial).append(name);
  return FirstMatchSizeIn(prepared.directory, prepared.directories, prepared.exactDirectory, pattern,
                          kind.wildcard || prepared.partialHasWildcard, exactFile_,
                          resolver_.ExpectsOtherCaseIn(prepared));
}

// The size for the pattern (the last component, `wildcard` when it holds
// one) in the directory that the path's first `directories` components name
// (`exactDirectory` as written);
// `exactFile` is the whole name as written, `otherCase` whether names in the
// directory were lately found in another case only.
int32_t LinuxFileSystem::FirstMatchSizeIn(const DosPath& path, size_t directories, const std::string& exactDirectory,
                                          std::string_view pattern, bool wildcard, const std::string& exactFile,
                                          bool otherCase) {
  // The name as written: one stat gives both the answer and the size.
  if (!wildcard && !otherCase) {
    struct stat status;
    if (stat(exactFile.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) return SaturatedSize(status.st_size);
  }
  std::optional<DosNameResolver::Directory> directory = resolver_.LocateDirectory(path, directories, exactDirectory);
  if (!directory) return -1;
  // The first in byte order that is no directory, the name as written
  // before all; an entry gone since the scan, or a dangling link, is passed
  // over.
  Candidates(*directory->index, pattern, candidates_);
  for (const IndexedEntry& entry : candidates_) {
    if (entry.type == DT_DIR) continue;
    candidatePath_.assign(directory->hostPath);
    if (!candidatePath_.empty() && candidatePath_.back() != '/') candidatePath_ += '/';
    candidatePath_.append(entry.name);
    struct stat status;
    if (stat(candidatePath_.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) continue;
    if (entry.name != pattern) resolver_.NoteOtherCase(directory->hostPath);
    return SaturatedSize(status.st_size);
  }
  return -1;
}

void LinuxFileSystem::LookUpsBegin() { resolver_.LetNoticesLag(true); }

void LinuxFileSystem::LookUpsDone() {
  resolver_.LetNoticesLag(false);
  resolver_.DropWatches();
}

std::optional<std::string> LinuxFileSystem::HostPath(std::string_view dosName) {
  return resolver_.Resolve(dosName);
}

std::string LinuxFileSystem::CurrentDirectory() {
  std::string buffer(PATH_MAX, '\0');
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return std::string();
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

bool LinuxFileSystem::ChangeDirectory(const std::string& hostPath) {
  return chdir(hostPath.c_str()) == 0;
}

}  // namespace quillbrook
