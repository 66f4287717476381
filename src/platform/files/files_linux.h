#pragma once
// The door's file services on Linux. DOS names go through DosNameResolver;
// DOS sharing modes become whole-file locks on the open file description
// (F_OFD_SETLK), so other programs that lock the same files see them.
//
// Every method is virtual through FileSystem, and nothing is kept between
// calls but the resolver with its directory indexes, so a fault-injecting
// FileSystem can wrap this one (and the Files it returns) and hand calls on.
#include <functional>

#include "platform/files/dos_names.h"
#include "platform/files/files.h"
#include "platform/system/environment.h"

namespace quillbrook {

// The DOS error number for an errno value of a file operation.
uint8_t DosErrorFromErrno(int errnoValue);

class LinuxFileSystem : public FileSystem {
 public:
  explicit LinuxFileSystem(const Environment& environment);

  OpenResult Open(std::string_view dosName, uint8_t dosOpenMode) override;
  bool FileExists(std::string_view dosName) override;
  int32_t FirstMatchSize(std::string_view dosName) override;
  std::optional<std::string> HostPath(std::string_view dosName) override;
  std::string CurrentDirectory() override;
  bool ChangeDirectory(const std::string& hostPath) override;

  // Called at every entry of a directory scan; it may throw to end a long
  // one (the door ends on a pending signal that way).
  void SetScanCheck(std::function<void()> check);

 private:
  DosNameResolver resolver_;
};

}  // namespace quillbrook
