#pragma once
// The door's file services on Linux. DOS names go through DosNameResolver;
// DOS sharing modes become whole-file locks on the open file description
// (F_OFD_SETLK), so other programs that lock the same files see them.
//
// Every method is virtual through FileSystem, and nothing is kept between
// calls but the resolver with its directory indexes, so a fault-injecting
// FileSystem can wrap this one (and the Files it returns) and hand calls on.
#include <functional>
#include <memory>
#include <vector>

#include "platform/files/directory_watch.h"

#include "platform/files/dos_names.h"
#include "platform/files/files.h"
#include "platform/system/environment.h"

namespace quillbrook {

class LinuxFileSystem : public FileSystem {
 public:
  // Directory indexes follow their directories by inotify where it can be
  // had.
  explicit LinuxFileSystem(const Environment& environment);
  // The watcher must outlive the file system.
  LinuxFileSystem(const Environment& environment, DirectoryWatcher& watcher);

  OpenResult Open(std::string_view dosName, uint8_t dosOpenMode) override;
  bool FileExists(std::string_view dosName) override;
  bool DirectoryExists(std::string_view dosName) override;
  int32_t FirstMatchSize(std::string_view dosName) override;
  int32_t FirstMatchSize(std::string_view leading, std::string_view name) override;
  RecordRead ReadRecord(std::string_view dosName, uint8_t dosOpenMode, uint64_t offset, uint8_t* buffer,
                        size_t count) override;
  // Watched directories take their notices at most once a millisecond.
  void LookUpsBegin() override;
  // The directories' watches go: their indexes are checked against the
  // directories' times from then on.
  void LookUpsDone() override;
  std::optional<std::string> HostPath(std::string_view dosName) override;
  std::string CurrentDirectory() override;
  bool ChangeDirectory(const std::string& hostPath) override;

  // Called at every entry of a directory scan; it may throw to end a long
  // one (the door ends on a pending signal that way).
  void SetScanCheck(std::function<void()> check);

 private:
  int OpenByName(std::string_view dosName, int flags, uint8_t& dosError);
  int32_t FirstMatchSizeIn(const DosPath& path, size_t directories, const std::string& exactDirectory,
                           std::string_view pattern, bool wildcard, const std::string& exactFile, bool otherCase);

  std::unique_ptr<DirectoryWatcher> ownWatcher_;
  DosNameResolver resolver_;
  // Kept from look-up to look-up so that one costs no allocation.
  std::string exactFile_, lastComponent_, candidatePath_;
  std::vector<IndexedEntry> candidates_;
  // The name opened last, with its host path as written, and whether that
  // path is tried first, as of a generation of the indexes.
  struct LastOpened {
    std::string dosName, exact;
    bool asWritten = true;
    uint64_t caseGeneration = UINT64_MAX;
  } lastOpened_;
};

}  // namespace quillbrook
