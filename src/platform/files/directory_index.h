#pragma once
// Case-insensitive look-ups in host directories at the cost of a hash
// look-up instead of a directory scan.
//
// A scanned directory is kept as an index from the capitals of each name
// (a to z only) to its entries. The index never gives an answer a fresh scan
// would not: every use first stats the directory, and the index is scanned
// again when the directory is another one (device, inode) or its change or
// modification time moved. A directory whose time lies within the timestamp
// granularity of the scan's start could still change without its time
// moving (the racy-timestamp case); its index is scanned again at every use
// until its time is safely in the past.
#include <cstdint>
#include <ctime>
#include <functional>
#include <list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillbrook {

struct IndexedEntry {
  std::string name;
  unsigned char type;  // the d_type of the scan (DT_DIR, DT_REG, DT_UNKNOWN, ...)
};

class DirectoryIndex {
 public:
  explicit DirectoryIndex(std::vector<IndexedEntry> entries);

  // The entry a component names: the name itself when it is there, else the
  // first entry in byte order whose name equals it case-insensitively.
  const IndexedEntry* Find(std::string_view component) const;
  // Every entry whose name equals the component case-insensitively, in byte
  // order of the names.
  std::span<const IndexedEntry> CaseVariants(std::string_view component) const;
  const std::vector<IndexedEntry>& Entries() const { return entries_; }

 private:
  struct Run {
    uint32_t first;
    uint32_t count;
  };
  std::vector<IndexedEntry> entries_;  // by capitals, then by name
  std::unordered_map<std::string, Run> runs_;
};

// What a stat of a directory says about its identity and its last change.
struct DirectoryStamp {
  uint64_t device = 0, inode = 0;
  timespec modified{}, changed{};
  bool operator==(const DirectoryStamp& other) const;
};

class DirectoryIndexCache {
 public:
  // Kept indexes hold at most about this many names; the least recently
  // used directories go first.
  static constexpr size_t kKeptNames = 200'000;

  // The index of a host directory ("" is the current directory), scanned
  // now when there is none or the directory changed; nothing when the path
  // is not a directory. The pointer holds until the next call.
  const DirectoryIndex* Lookup(const std::string& directory);

  // Whether names looked up in the directory were lately found only in
  // another case there (forgotten with its index).
  bool CaseDiffersIn(const std::string& directory) const;
  void NoteCaseDiffersIn(const std::string& directory);

  // Called at every entry of a scan: it may throw to stop a long scan (the
  // door ends on a pending signal that way). The interrupted scan is kept
  // nowhere.
  void SetScanCheck(std::function<void()> check) { scanCheck_ = std::move(check); }

 private:
  struct Kept {
    std::string directory;
    DirectoryStamp stamp;
    bool racy;
    DirectoryIndex index;
    bool caseDiffers = false;
  };
  using KeptList = std::list<Kept>;  // most recently used first

  std::optional<DirectoryIndex> Scan(const std::string& directory);
  void Forget(KeptList::iterator kept);
  void MakeRoom();

  KeptList kept_;
  std::unordered_map<std::string, KeptList::iterator> byDirectory_;
  size_t keptNames_ = 0;
  std::function<void()> scanCheck_;
};

}  // namespace quillbrook
