#include "platform/files/files_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/files/dos_wildcard.h"
#include "platform/files/file_linux.h"
#include "platform/system/program_end.h"

namespace quillbrook {

namespace {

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

bool LockWholeFile(int fd, SharingLock sharing) {
  struct flock lock {};
  lock.l_type = sharing == SharingLock::kRead ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however far the file grows
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

OpenResult Failed(uint8_t dosError) { return OpenResult{nullptr, dosError}; }

int32_t SaturatedSize(off_t size) {
  return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

std::optional<struct stat> StatOf(const std::string& hostPath) {
  struct stat status;
  if (stat(hostPath.c_str(), &status) != 0) return std::nullopt;
  return status;
}

}  // namespace

uint8_t DosErrorFromErrno(int errnoValue) {
  switch (errnoValue) {
    case ENOENT: return dos_error::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return dos_error::kPathNotFound;
    case EMFILE:
    case ENFILE: return dos_error::kTooManyOpenFiles;
    case EBADF: return dos_error::kBadHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return dos_error::kWriteError;
    default: return dos_error::kAccessDenied;
  }
}

LinuxFileSystem::LinuxFileSystem(const Environment& environment) : resolver_(environment) {}

OpenResult LinuxFileSystem::Open(std::string_view dosName, uint8_t dosOpenMode) {
  std::optional<int> access = AccessFlags(dosOpenMode);
  SharingLock sharing = SharingLockFor(dosOpenMode);
  if (!access || sharing == SharingLock::kUnknownMode) return Failed(kInvalidAccess);

  std::optional<std::string> hostPath = resolver_.Resolve(dosName);
  if (!hostPath) return Failed(dos_error::kPathNotFound);

  // Without O_NONBLOCK a FIFO put where a file should be would hold the
  // open until some writer came; only plain files are the door's files.
  int fd = open(hostPath->c_str(), *access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    int error = errno;
    return Failed(error == EISDIR ? dos_error::kAccessDenied : DosErrorFromErrno(error));
  }
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return Failed(dos_error::kAccessDenied);
  }
  if (sharing != SharingLock::kNone && !LockWholeFile(fd, sharing)) {
    close(fd);
    return Failed(dos_error::kAccessDenied);  // a sharing violation
  }
  return OpenResult{std::make_unique<LinuxFile>(fd), 0};
}

bool LinuxFileSystem::FileExists(std::string_view dosName) {
  dosName = dosName.substr(0, kFileExistsNameLimit);
  if (HasWildcard(dosName)) return false;
  std::optional<std::string> hostPath = resolver_.Resolve(dosName);
  if (!hostPath) return false;
  std::optional<struct stat> status = StatOf(*hostPath);
  return status && !S_ISDIR(status->st_mode);
}

int32_t LinuxFileSystem::UploadFileSize(std::string_view dosName) {
  DosPath path = SplitDosName(dosName);
  if (path.components.empty()) return -1;
  const std::string pattern = path.components.back();
  if (!HasWildcard(pattern)) {
    std::optional<std::string> hostPath = resolver_.Resolve(dosName);
    if (!hostPath) return -1;
    std::optional<struct stat> status = StatOf(*hostPath);
    if (status && !S_ISDIR(status->st_mode)) return SaturatedSize(status->st_size);
  }
  std::optional<std::string> directory = resolver_.ResolveParent(path);
  if (!directory) return -1;
  std::optional<std::string> entry = FirstNonDirectoryEntry(*directory, [&](std::string_view name) {
    return HasWildcard(pattern) ? DosWildcardMatch(pattern, name) : EqualsIgnoringCase(pattern, name);
  });
  if (!entry) return -1;
  std::optional<struct stat> status = StatOf(JoinHostPath(*directory, *entry));
  return status ? SaturatedSize(status->st_size) : -1;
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
