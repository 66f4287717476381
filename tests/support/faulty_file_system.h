#pragma once
// A FileSystem that hands every call on to another one and fails the calls
// the test picks: the Nth open, read, write, seek or sharing lock of the
// files whose DOS name holds a given text. It records every call it was
// asked, failed or not, and can run what the test gives before each look-up
// of a file's size (the upload tool at work while the door reads).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/files.h"

namespace quillbrook::testing {

enum class FileCall { kOpen, kLock, kRead, kWrite, kSeek };

struct Fault {
  FileCall call;
  std::string nameContains;  // "" picks every file
  int nth = 1;               // the first call that fails, counted from 1 per fault
  int times = 1;             // how many calls from there on fail; -1: all of them
  uint8_t dosError = 5;
  // A failed write first writes this many bytes of its data, as a disk that
  // fills up part way through.
  size_t bytesWrittenFirst = 0;
};

class FaultyFileSystem : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

  void Add(const Fault& fault) { faults_.push_back({fault, 0}); }

  OpenResult Open(std::string_view dosName, uint8_t dosOpenMode) override;
  bool FileExists(std::string_view dosName) override { return inner_.FileExists(dosName); }
  bool DirectoryExists(std::string_view dosName) override { return inner_.DirectoryExists(dosName); }
  int32_t FirstMatchSize(std::string_view dosName) override {
    if (beforeLookUp) beforeLookUp(++lookUps_);
    return inner_.FirstMatchSize(dosName);
  }
  std::optional<std::string> HostPath(std::string_view dosName) override {
    return inner_.HostPath(dosName);
  }
  std::string CurrentDirectory() override { return inner_.CurrentDirectory(); }
  bool ChangeDirectory(const std::string& hostPath) override { return inner_.ChangeDirectory(hostPath); }

  // The fault that fails this call of a file, if one does; counts the call.
  const Fault* Failing(FileCall call, std::string_view dosName);
  // "Open NAME", "Read NAME", ... and " failed" behind those that failed.
  std::vector<std::string> calls;
  int failures = 0;
  // Runs before each FirstMatchSize, given its count from 1.
  std::function<void(int lookUp)> beforeLookUp;

 private:
  struct ArmedFault {
    Fault fault;
    int seen;
  };
  FileSystem& inner_;
  std::vector<ArmedFault> faults_;
  int lookUps_ = 0;
};

}  // namespace quillbrook::testing
