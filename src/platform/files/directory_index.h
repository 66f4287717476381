#pragma once
// Case-insensitive look-ups in host directories at the cost of a hash
// look-up instead of a directory scan.
//
// A scanned directory is kept as an index from the capitals of each name
// (a to z only) to its entries, and thrown away when its path names another
// directory (device, inode). A watched directory (see DirectoryWatcher)
// follows the changes of its names from their notices, taken at every use
// (in a run of look-ups that allows it, at most every kNoticeLagNs); whether
// its path still names it (a parent renamed, the directory replaced) a stat
// tells at most every kWatchedPathCheckNs, so that a run of look-ups does
// not stat the directory for each. One without a watch is stat'ed at
// every use and scanned again when its change or modification time moved. A directory whose time lies within the timestamp granularity of the
// scan's start could still change without its time moving (the
// racy-timestamp case); such a directory's notices are taken at every use,
// and one without a watch is scanned again at every use until its time is
// safely in the past. A directory without a watch that keeps changing is
// scanned again at most every kBusyRescan: a writer that goes on cannot hold
// a long run of look-ups back.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/files/directory_watch.h"

namespace quillbrook {

struct IndexedEntry {
  std::string_view name;  // holds while the index is unchanged
  unsigned char type;     // the d_type of the scan (DT_DIR, DT_REG, DT_UNKNOWN, ...)
};

// The names of one directory in one arena, in the order the scan found
// them, with an open-addressing table from the hash of their capitals to
// their entries: 15 to 22 bytes a name besides the names themselves.
class DirectoryIndex {
 public:
  // Entries found by a scan, then Seal to make them searchable.
  void Append(std::string_view name, unsigned char type);
  void Seal();
  // Changes told by notices, on a sealed index.
  void Add(std::string_view name, unsigned char type);
  void Remove(std::string_view name);

  // The entry a component names: the name itself when it is there, else the
  // first entry in byte order whose name equals it case-insensitively.
  std::optional<IndexedEntry> Find(std::string_view component) const;
  // Every entry whose name equals the component case-insensitively, in byte
  // order of the names, into `found` (emptied first).
  void CaseVariants(std::string_view component, std::vector<IndexedEntry>& found) const;
  void ForEach(const std::function<void(const IndexedEntry&)>& visit) const;

  size_t Names() const { return entries_.size() - removed_; }
  size_t Bytes() const;

 private:
  struct Slot {
    uint32_t offset;
    uint16_t length;
    uint8_t type;
    uint8_t tag;  // the top byte of the hash: most names that differ, differ there
  };
  static constexpr uint8_t kRemovedType = 0xFF;
  static constexpr uint32_t kEmpty = UINT32_MAX;

  std::string_view NameOf(const Slot& slot) const { return {arena_.data() + slot.offset, slot.length}; }
  // Calls `take` with the number of every entry, removed ones too, whose
  // capitals are the component's.
  template <typename Take>
  void ForEachVariant(std::string_view component, Take take) const;
  void Insert(uint32_t entry);
  void MakeTable(size_t entries);
  void Compact();

  std::string arena_;
  std::vector<Slot> entries_;
  std::vector<uint32_t> table_;  // entry numbers; kEmpty where none
  std::vector<uint8_t> tags_;    // the tag of each slot's entry
  size_t removed_ = 0;
};

// What a stat of a directory says about its identity and its last change.
struct DirectoryStamp {
  uint64_t device = 0, inode = 0;
  timespec modified{}, changed{};
  bool SameDirectory(const DirectoryStamp& other) const { return device == other.device && inode == other.inode; }
  bool operator==(const DirectoryStamp& other) const;
};

class DirectoryIndexCache {
 public:
  // Kept indexes take at most about this many bytes; the least recently
  // used directories go first. Two million names of 12 characters fit.
  static constexpr size_t kKeptBytes = size_t{80} << 20;
  static constexpr std::chrono::milliseconds kBusyRescan{100};
  static constexpr uint64_t kWatchedPathCheckNs = 50'000'000;  // 50 ms
  static constexpr uint64_t kNoticeLagNs = 1'000'000;          // a millisecond
  static constexpr size_t kScanBufferBytes = size_t{1} << 20;

  // The watcher (none: every directory goes without a watch) must outlive
  // the cache.
  explicit DirectoryIndexCache(DirectoryWatcher* watcher = nullptr);
  ~DirectoryIndexCache();
  DirectoryIndexCache(const DirectoryIndexCache&) = delete;
  DirectoryIndexCache& operator=(const DirectoryIndexCache&) = delete;

  // The index of a host directory ("" is the current directory), scanned
  // now when there is none or the directory changed; nothing when the path
  // is not a directory. The pointer holds until the next call.
  const DirectoryIndex* Lookup(const std::string& directory);

  // Whether names looked up in the directory were lately found only in
  // another case there (forgotten with its index).
  bool CaseDiffersIn(const std::string& directory) const;
  void NoteCaseDiffersIn(const std::string& directory);
  // Moves on whenever an answer of CaseDiffersIn may have changed: an answer
  // kept since the same generation still holds.
  uint64_t CaseGeneration() const { return caseGeneration_; }

  // While on, the notices of watched directories are taken at a look-up
  // only when kNoticeLagNs have passed since they were last taken: in a run
  // of look-ups whose answers may be a millisecond old, a look-up costs no
  // system call of its own.
  void LetNoticesLag(bool lag) { noticesLag_ = lag; }

  // Ends every watch and takes no new ones: the indexes kept are checked
  // against their directories' times from then on, as those of directories
  // without a watch are. The watches go while nobody waits, so that the end
  // of the run has none to take down (inotify makes the last of them wait
  // for the kernel's grace period when they go all at once).
  void DropWatches();

  // Called at every entry of a scan: it may throw to stop a long scan (the
  // door ends on a pending signal that way). The interrupted scan is kept
  // nowhere.
  void SetScanCheck(std::function<void()> check) { scanCheck_ = std::move(check); }

 private:
  struct Kept {
    std::string directory;
    DirectoryStamp stamp;
    bool racy = false;
    std::chrono::steady_clock::time_point scannedAt;
    bool scannedForAChange = false;  // the scan was made because the directory changed
    std::optional<int> watch;
    bool watchEnded = false;
    uint64_t pathCheckedAtNs = 0;  // when a stat (or the scan's open) last found the path naming it
    DirectoryIndex index;
    bool caseDiffers = false;
  };
  using KeptList = std::list<Kept>;  // most recently used first

  bool StillTrue(Kept& kept, const DirectoryStamp& now, bool racyNow);
  const DirectoryIndex* ScanAndKeep(const std::string& directory, bool forAChange);
  void TakeNotices();
  void Forget(KeptList::iterator kept);
  void MakeRoom();

  DirectoryWatcher* watcher_;
  KeptList kept_;
  std::unordered_map<std::string, KeptList::iterator> byDirectory_;
  std::unordered_multimap<int, Kept*> byWatch_;
  size_t keptBytes_ = 0;
  uint64_t caseGeneration_ = 0;
  std::function<void()> scanCheck_;
  std::unique_ptr<char[]> scanBuffer_;  // made at the first scan, kept for the next
  bool noticesLag_ = false;
  uint64_t noticesTakenAtNs_ = 0;
};

}  // namespace quillbrook
