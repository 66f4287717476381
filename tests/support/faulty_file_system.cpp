/*
 * Opens go to the wrapped file system, and each file it hands back is wrapped in turn, so that
 * later reads, writes and seeks pass through here too. Those ask Failing before they touch the
 * inner file; it counts the call, records it and picks the fault that applies. The wrapped files
 * hold a reference to the FaultyFileSystem, which must outlive them.
 */
#include "support/faulty_file_system.h"

#include <algorithm>

#include "platform/system/program_end.h"

namespace quillbrook::testing {

namespace {

// Indexed by the value of FileCall, so the order must stay that of the enum.
constexpr const char* kCallNames[] = {"Open", "Lock", "Read", "Write", "Seek"};

bool AsksForLock(uint8_t dosOpenMode) {
  // Bits 4 to 6 hold the DOS sharing mode; the access bits below and the inherit bit above must
  // not affect the comparison.
  uint8_t sharing = dosOpenMode & 0x70;
  return sharing == open_mode::kDenyAll || sharing == open_mode::kDenyWrite ||
         sharing == open_mode::kDenyRead;
}

class FaultyFile : public File {
 public:
  FaultyFile(FaultyFileSystem& files, std::string name, std::unique_ptr<File> inner)
      : files_(files), name_(std::move(name)), inner_(std::move(inner)) {}

  long Read(uint8_t* buffer, size_t count) override {
    if (const Fault* fault = files_.Failing(FileCall::kRead, name_)) return Fail(*fault), -1;
    return inner_->Read(buffer, count);
  }
  long Write(const uint8_t* data, size_t count) override {
    if (const Fault* fault = files_.Failing(FileCall::kWrite, name_)) {
      // With bytesWrittenFirst 30, a write of 100 bytes puts 30 in the file and still returns -1.
      if (fault->bytesWrittenFirst > 0) inner_->Write(data, std::min(count, fault->bytesWrittenFirst));
      return Fail(*fault), -1;
    }
    return inner_->Write(data, count);
  }
  bool Seek(uint64_t offset) override {
    if (const Fault* fault = files_.Failing(FileCall::kSeek, name_)) return Fail(*fault), false;
    return inner_->Seek(offset);
  }
  int64_t Position() override { return inner_->Position(); }
  int64_t Size() override { return inner_->Size(); }
  bool Close() override { return inner_->Close(); }
  uint8_t LastError() const override { return failedWith_ ? failedWith_ : inner_->LastError(); }

 private:
  void Fail(const Fault& fault) { failedWith_ = fault.dosError; }

  FaultyFileSystem& files_;
  std::string name_;
  std::unique_ptr<File> inner_;
  uint8_t failedWith_ = 0;  // the last call's injected error; cleared by none
};

}  // namespace

const Fault* FaultyFileSystem::Failing(FileCall call, std::string_view dosName) {
  const Fault* failing = nullptr;
  for (ArmedFault& armed : faults_) {
    const Fault& fault = armed.fault;
    if (fault.call != call || dosName.find(fault.nameContains) == std::string_view::npos) continue;
    // Counted even when an earlier fault already fails this call, so one fault's nth does not
    // depend on the others.
    int index = ++armed.seen;
    // With nth 2 and times 2, matching calls 2 and 3 fail and call 4 goes through.
    bool hit = index >= fault.nth && (fault.times < 0 || index < fault.nth + fault.times);
    if (hit && !failing) failing = &fault;
  }
  std::string entry = std::string(kCallNames[static_cast<int>(call)]) + " " + std::string(dosName);
  if (failing) {
    entry += " failed";
    ++failures;
  }
  calls.push_back(entry);
  return failing;
}

OpenResult FaultyFileSystem::Open(std::string_view dosName, uint8_t dosOpenMode) {
  if (const Fault* fault = Failing(FileCall::kOpen, dosName)) return OpenResult{nullptr, fault->dosError};
  OpenResult opened = inner_.Open(dosName, dosOpenMode);
  if (!opened.file) return opened;
  // Asked only after the inner open succeeded, so "Open NAME" comes before "Lock NAME" in the
  // record.
  if (AsksForLock(dosOpenMode) && Failing(FileCall::kLock, dosName)) {
    // The lock is refused as another program's would be: the open fails.
    return OpenResult{nullptr, dos_error::kAccessDenied, true};
  }
  return OpenResult{std::make_unique<FaultyFile>(*this, std::string(dosName), std::move(opened.file)), 0};
}

}  // namespace quillbrook::testing
