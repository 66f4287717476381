#pragma once
// The door's file services. Every name is a DOS name (backslashes, a drive
// letter, any case); the Linux implementation resolves it to a host path.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillbrook {

// DOS open-file mode byte: access in bits 0-2 (0 read, 1 write, 2 read and
// write), sharing in bits 4-6 (0 compatibility, 1 deny read and write,
// 2 deny write, 3 deny read, 4 deny none).
namespace open_mode {
constexpr uint8_t kRead = 0x00;
constexpr uint8_t kReadWrite = 0x02;
constexpr uint8_t kDenyAll = 0x10;
constexpr uint8_t kDenyWrite = 0x20;
constexpr uint8_t kDenyRead = 0x30;
constexpr uint8_t kDenyNone = 0x40;
}  // namespace open_mode

class File {
 public:
  virtual ~File() = default;
  // Each returns false (or -1) on failure and leaves the DOS error number in
  // LastError().
  virtual long Read(uint8_t* buffer, size_t count) = 0;  // bytes read, 0 at the end
  virtual long Write(const uint8_t* data, size_t count) = 0;
  virtual bool Seek(uint64_t offset) = 0;
  virtual int64_t Position() = 0;
  virtual int64_t Size() = 0;
  virtual bool Close() = 0;
  virtual uint8_t LastError() const = 0;
};

// Reads until `count` bytes are in, the file ends or a read fails.
struct ReadUpToResult {
  size_t bytes = 0;     // read before it stopped
  bool failed = false;  // a read failed; the file's LastError says why
};
ReadUpToResult ReadUpTo(File& file, uint8_t* buffer, size_t count);

struct OpenResult {
  std::unique_ptr<File> file;  // empty when the open failed
  uint8_t dosError = 0;        // why it failed
  bool lockRefused = false;    // another program holds a lock on the file
  int hostError = 0;           // the host's errno for it, 0 when there is none
};

// What one attempt to read a record out of a file came to (ReadRecord).
struct RecordRead {
  bool opened = false;  // false: the open failed, a refused sharing lock too, as Open's would
  bool failed = false;  // opened, but positioning or a read failed
  uint8_t dosError = 0; // why the open or the read failed
  size_t bytes = 0;     // read before the file ended
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // One open attempt in the given DOS mode; a refused sharing lock is a
  // failed attempt (dosError 5), just as a DOS sharing violation.
  virtual OpenResult Open(std::string_view dosName, uint8_t dosOpenMode) = 0;
  // True for an existing entry that is not a directory; never for wildcards.
  virtual bool FileExists(std::string_view dosName) = 0;
  // True for an existing directory: where FileExists is false for a name,
  // this tells a directory in the file's place from nothing there.
  virtual bool DirectoryExists(std::string_view) { return false; }
  // Size of the first non-directory entry matching the name (the last
  // component may hold DOS wildcards), or -1.
  virtual int32_t FirstMatchSize(std::string_view dosName) = 0;
  // The same for the name `leading` followed directly by `name`, for many
  // names after one leading part (the uploads in a conference's directory):
  // a file system may take the leading part apart once for them all.
  virtual int32_t FirstMatchSize(std::string_view leading, std::string_view name) {
    std::string whole(leading);
    whole += name;
    return FirstMatchSize(whole);
  }
  // One attempt to open the file in the DOS mode, read up to `count` bytes
  // from `offset` and close it again: Open, Seek, Read until the bytes are
  // in or the file ends, and Close, for a record that is read once an open
  // (the conference file's entry for every record of the upload log). A
  // file system may do it without a File in between.
  virtual RecordRead ReadRecord(std::string_view dosName, uint8_t dosOpenMode, uint64_t offset, uint8_t* buffer,
                                size_t count);
  // The run's many look-ups begin: the tally reads the log, which stays
  // locked against its writer all the while, and looks up the upload of
  // each record. From here a file system may learn of a directory's changes
  // up to a millisecond late, rather than ask the machine at each look-up.
  virtual void LookUpsBegin() {}
  // The run's many look-ups are over (the tally has read the log): what
  // only speeds them up is let go now, while nobody waits for the door,
  // rather than at its exit. Later look-ups are answered as before.
  virtual void LookUpsDone() {}
  // The host path a DOS name resolves to, when its directory exists.
  virtual std::optional<std::string> HostPath(std::string_view dosName) = 0;
  virtual std::string CurrentDirectory() = 0;
  virtual bool ChangeDirectory(const std::string& hostPath) = 0;
};

}  // namespace quillbrook
