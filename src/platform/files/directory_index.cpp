#include "platform/files/directory_index.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/system/ascii.h"

namespace quillbrook {

namespace {

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Borrows a second when the nanoseconds go below zero: 5 s and 3 ms minus 10 ms gives -7 ms, which
// becomes 4 s and 993 ms.
timespec Minus(timespec t, long nanoseconds) {
  t.tv_sec -= nanoseconds / 1'000'000'000;
  t.tv_nsec -= nanoseconds % 1'000'000'000;
  if (t.tv_nsec < 0) t.tv_nsec += 1'000'000'000, --t.tv_sec;
  return t;
}

// How far a file system's timestamps may trail the clock. They come from the
// kernel's coarse clock (one tick behind at most); a file system that keeps
// whole seconds only (no nanoseconds in either time) is given two seconds,
// the step of the coarsest (FAT).
long TimestampGranularity(const struct stat& status) {
  if (status.st_mtim.tv_nsec == 0 && status.st_ctim.tv_nsec == 0) return 2'000'000'000;
  timespec tick{};
  clock_getres(CLOCK_REALTIME_COARSE, &tick);
  // Twice the tick, but at least 10 ms: a 4 ms tick gives 10 ms, a 10 ms tick gives 20 ms. If
  // clock_getres fails, the tick stays zero and the minimum holds.
  return std::max<long>(2 * (tick.tv_sec * 1'000'000'000 + tick.tv_nsec), 10'000'000);
}

DirectoryStamp StampOf(const struct stat& status) {
  return {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino), status.st_mtim,
          status.st_ctim};
}

// The scan started at `start` cannot tell a change later within the same
// timestamp step: the directory's times are then no proof of anything.
bool Racy(const struct stat& status, const timespec& start) {
  timespec safe = Minus(start, TimestampGranularity(status));
  // A time equal to the safe moment still counts as racy. With a scan at 100.000 s and a
  // granularity of 10 ms, a change at 99.990 s is racy and one at 99.989 s is not.
  return !Before(status.st_ctim, safe) || !Before(status.st_mtim, safe);
}

timespec RealTimeNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

// The system calls refuse an empty path, so the current directory is spelled out.
const char* ForSystemCalls(const std::string& directory) { return directory.empty() ? "." : directory.c_str(); }

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

uint64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(now.tv_nsec);
}

// FNV-1a over the capitals.
uint64_t HashOfCapitals(std::string_view name) {
  uint64_t hash = 14695981039346656037ull;
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(AsciiUpper(c))) * 1099511628211ull;
  return hash;
}

// The table position comes from the low bits of the hash, so the top byte can still tell apart
// names that meet in one run of cells.
uint8_t TagOf(uint64_t hash) { return static_cast<uint8_t>(hash >> 56); }

}  // namespace

bool DirectoryStamp::operator==(const DirectoryStamp& other) const {
  return SameDirectory(other) && modified.tv_sec == other.modified.tv_sec &&
         modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec &&
         changed.tv_nsec == other.changed.tv_nsec;
}

void DirectoryIndex::Append(std::string_view name, unsigned char type) {
  // No host name is this long; the offsets stay within 32 bits.
  if (name.size() > UINT16_MAX || arena_.size() + name.size() > UINT32_MAX) return;
  // The offset is the arena's size before the name goes in, so the slot must be made before the
  // arena grows.
  entries_.push_back(Slot{static_cast<uint32_t>(arena_.size()), static_cast<uint16_t>(name.size()), type,
                          TagOf(HashOfCapitals(name))});
  arena_.append(name);
}

// The spare capacity is given back first because Bytes counts capacity. The table is built anew
// from all entries, so Compact can call this again.
void DirectoryIndex::Seal() {
  arena_.shrink_to_fit();
  entries_.shrink_to_fit();
  MakeTable(entries_.size());
}

// A table at most three quarters full.
void DirectoryIndex::MakeTable(size_t entries) {
  size_t size = 16;
  while (size * 3 < entries * 4) size *= 2;
  table_.assign(size, kEmpty);
  tags_.assign(size, 0);
  for (uint32_t i = 0; i < entries_.size(); ++i) Insert(i);
}

void DirectoryIndex::Insert(uint32_t entry) {
  size_t mask = table_.size() - 1;
  size_t at = HashOfCapitals(NameOf(entries_[entry])) & mask;
  while (table_[at] != kEmpty) at = (at + 1) & mask;
  table_[at] = entry;
  tags_[at] = entries_[entry].tag;
}

// A look-up walks the table up to its next empty slot; the tags beside the
// slots let it pass over the entries of other names without reading them,
// which in a large directory lie all over memory.
template <typename Take>
void DirectoryIndex::ForEachVariant(std::string_view component, Take take) const {
  if (table_.empty()) return;
  uint64_t hash = HashOfCapitals(component);
  uint8_t tag = TagOf(hash);
  size_t mask = table_.size() - 1;
  for (size_t at = hash & mask; table_[at] != kEmpty; at = (at + 1) & mask) {
    if (tags_[at] != tag) continue;
    const Slot& slot = entries_[table_[at]];
    if (EqualsIgnoringCase(NameOf(slot), component)) take(table_[at]);
  }
}

// A name already held exactly as spelled gets its type updated, and a removed one comes back to
// life. This matters because the watch starts before the scan, so a notice can tell of a name the
// scan has already found.
void DirectoryIndex::Add(std::string_view name, unsigned char type) {
  bool known = false;
  ForEachVariant(name, [&](uint32_t entry) {
    Slot& slot = entries_[entry];
    if (known || NameOf(slot) != name) return;
    if (slot.type == kRemovedType) --removed_;
    slot.type = type;
    known = true;
  });
  if (known) return;
  size_t before = entries_.size();
  Append(name, type);
  // Append refuses an oversized name without a sign, so an unchanged count means there is nothing
  // to insert.
  if (entries_.size() == before) return;
  // Keeps the table from passing three quarters. With 16 cells, the 11th entry is inserted (48 is
  // not above 48), while the 12th makes a table of 32 sized for 24 entries. MakeTable inserts
  // every entry, the new one included.
  if ((entries_.size() + 1) * 4 > table_.size() * 3) {
    MakeTable(entries_.size() * 2);
  } else {
    Insert(static_cast<uint32_t>(entries_.size() - 1));
  }
}

// Only marks the entry; its cell and characters stay. Compacting waits until the walk is over
// because it replaces the table: with 100 names left, the 133rd removed one sets it off.
void DirectoryIndex::Remove(std::string_view name) {
  ForEachVariant(name, [&](uint32_t entry) {
    Slot& slot = entries_[entry];
    if (slot.type != kRemovedType && NameOf(slot) == name) slot.type = kRemovedType, ++removed_;
  });
  // Removed names take their room until they are a good share of it.
  if (removed_ > 32 + Names()) Compact();
}

void DirectoryIndex::Compact() {
  std::string arena;
  std::vector<Slot> entries;
  for (const Slot& slot : entries_) {
    if (slot.type == kRemovedType) continue;
    entries.push_back(Slot{static_cast<uint32_t>(arena.size()), slot.length, slot.type, slot.tag});
    // NameOf still reads the old arena here, so arena_ may only be replaced after the loop. Views
    // handed out before a compaction no longer hold afterwards.
    arena.append(NameOf(slot));
  }
  arena_ = std::move(arena);
  entries_ = std::move(entries);
  removed_ = 0;
  Seal();
}

void DirectoryIndex::CaseVariants(std::string_view component, std::vector<IndexedEntry>& found) const {
  found.clear();
  ForEachVariant(component, [&](uint32_t entry) {
    const Slot& slot = entries_[entry];
    if (slot.type != kRemovedType) found.push_back({NameOf(slot), slot.type});
  });
  // The table yields variants in probe order, which depends on insertion and table size, so byte
  // order has to be made here.
  std::sort(found.begin(), found.end(), [](const IndexedEntry& a, const IndexedEntry& b) { return a.name < b.name; });
}

std::optional<IndexedEntry> DirectoryIndex::Find(std::string_view component) const {
  std::optional<IndexedEntry> first;
  ForEachVariant(component, [&](uint32_t entry) {
    const Slot& slot = entries_[entry];
    std::string_view name = NameOf(slot);
    if (slot.type == kRemovedType || (first && first->name == component)) return;
    // An exact match replaces whatever was found and is then kept by the test above. For "readme"
    // with "Readme" and "README" present, the answer is "README", since 'E' sorts before 'e'.
    if (!first || name == component || name < first->name) first = IndexedEntry{name, slot.type};
  });
  return first;
}

void DirectoryIndex::ForEach(const std::function<void(const IndexedEntry&)>& visit) const {
  for (const Slot& slot : entries_) {
    if (slot.type != kRemovedType) visit({NameOf(slot), slot.type});
  }
}

size_t DirectoryIndex::Bytes() const {
  return sizeof(*this) + arena_.capacity() + entries_.capacity() * sizeof(Slot) + table_.capacity() * sizeof(uint32_t) +
         tags_.capacity();
}

DirectoryIndexCache::DirectoryIndexCache(DirectoryWatcher* watcher) : watcher_(watcher) {}

// Goes through Forget so that the watches are ended too, which needs the watcher to be alive
// still.
DirectoryIndexCache::~DirectoryIndexCache() {
  while (!kept_.empty()) Forget(kept_.begin());
}

// Whether the kept index still answers as a fresh scan would, taking the
// notices of a watched directory that may have changed.
bool DirectoryIndexCache::StillTrue(Kept& kept, const DirectoryStamp& now, bool racyNow) {
  if (!kept.stamp.SameDirectory(now)) return false;
  if (!kept.racy && kept.stamp == now) return true;
  if (kept.watch) {
    // This takes the notices of all watches, so other kept indexes may change here as well.
    TakeNotices();
    if (kept.watchEnded) return false;
    // The stamp was read before the notices were taken. A change that came in between is already
    // in the index and merely shows as a moved time at the next use.
    kept.stamp = now;
    kept.racy = racyNow;
    return true;
  }
  // A directory that changes again soon after a scan for its last change
  // waits for the next one.
  return kept.scannedForAChange && std::chrono::steady_clock::now() - kept.scannedAt < kBusyRescan;
}

const DirectoryIndex* DirectoryIndexCache::Lookup(const std::string& directory) {
  auto known = byDirectory_.find(directory);
  // A watched directory's notices tell every change of its names; that its
  // path still names it, a stat tells, at most every kWatchedPathCheck.
  const uint64_t nowNs = known != byDirectory_.end() && known->second->watch ? MonotonicNs() : 0;
  if (nowNs != 0 && nowNs - known->second->pathCheckedAtNs < kWatchedPathCheckNs) {
    KeptList::iterator kept = known->second;
    if (!noticesLag_ || nowNs - noticesTakenAtNs_ >= kNoticeLagNs) {
      TakeNotices();
      noticesTakenAtNs_ = nowNs;
    }
    if (!kept->watchEnded) {
      kept_.splice(kept_.begin(), kept_, kept);
      return &kept->index;
    }
  }
  // The clock is read before the stat: any change after the stat is later
  // than this moment.
  const uint64_t checkedAtNs = MonotonicNs();
  timespec start = RealTimeNow();
  struct stat status;
  bool isDirectory = stat(ForSystemCalls(directory), &status) == 0 && S_ISDIR(status.st_mode);
  bool changed = false;
  if (known != byDirectory_.end()) {
    KeptList::iterator kept = known->second;
    if (isDirectory && StillTrue(*kept, StampOf(status), Racy(status, start))) {
      kept->pathCheckedAtNs = checkedAtNs;
      kept_.splice(kept_.begin(), kept_, kept);
      return &kept->index;
    }
    changed = isDirectory && kept->stamp.SameDirectory(StampOf(status));
    Forget(kept);
  }
  if (!isDirectory) return nullptr;
  return ScanAndKeep(directory, changed);
}

const DirectoryIndex* DirectoryIndexCache::ScanAndKeep(const std::string& directory, bool forAChange) {
  const uint64_t openedAtNs = MonotonicNs();
  const Descriptor fd{open(ForSystemCalls(directory), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (fd.fd < 0) return nullptr;
  timespec start = RealTimeNow();
  struct stat status;
  if (fstat(fd.fd, &status) != 0) return nullptr;
  // Watched before the scan: whatever changes from here on is noticed.
  std::optional<int> watch = watcher_ ? watcher_->Watch(fd.fd) : std::nullopt;
  Kept kept;
  kept.directory = directory;
  kept.stamp = StampOf(status);
  kept.racy = Racy(status, start);
  kept.scannedAt = std::chrono::steady_clock::now();
  kept.scannedForAChange = forAChange;
  kept.watch = watch;
  kept.pathCheckedAtNs = openedAtNs;
  // The directory is read as the kernel gives it, a large buffer at a time:
  // a directory of ten thousand names takes one call, not a dozen.
  if (!scanBuffer_) scanBuffer_.reset(new char[kScanBufferBytes]);
  try {
    for (;;) {
      const ssize_t got = getdents64(fd.fd, scanBuffer_.get(), kScanBufferBytes);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;  // the end, or an error: what was read is the scan, as with readdir
      for (ssize_t at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const dirent64*>(scanBuffer_.get() + at);
        at += entry->d_reclen;
        if (scanCheck_) scanCheck_();
        std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        kept.index.Append(name, entry->d_type);
      }
    }
  } catch (...) {
    if (watch) watcher_->Unwatch(*watch);
    throw;
  }
  kept.index.Seal();
  keptBytes_ += kept.index.Bytes();
  kept_.push_front(std::move(kept));
  byDirectory_[directory] = kept_.begin();
  if (watch) byWatch_.emplace(*watch, &kept_.front());
  MakeRoom();
  return &kept_.front().index;
}

void DirectoryIndexCache::TakeNotices() {
  watcher_->TakeNotices([this](const DirectoryNotice& notice) {
    if (notice.kind == DirectoryNotice::Kind::kNoticesLost) {
      // Lost notices name no watch, so every watched index loses its claim to be up to date.
      for (auto& [watch, kept] : byWatch_) kept->watchEnded = true;
      return;
    }
    auto [first, last] = byWatch_.equal_range(notice.watch);
    for (auto it = first; it != last; ++it) {
      Kept& kept = *it->second;
      // Add and Remove may grow or compact the index, so its old size is taken off before and its
      // new size added after.
      keptBytes_ -= kept.index.Bytes();
      switch (notice.kind) {
        case DirectoryNotice::Kind::kAdded:
          kept.index.Add(notice.name, notice.isDirectory ? DT_DIR : DT_UNKNOWN);
          break;
        case DirectoryNotice::Kind::kRemoved: kept.index.Remove(notice.name); break;
        default: kept.watchEnded = true; break;
      }
      keptBytes_ += kept.index.Bytes();
    }
  });
}

// A kept index holds what its directory held when its stamp was taken
// (every notice before that stat was taken after it), so with the watch gone
// its stamp alone says whether it still does, as for an index that never had
// a watch; a racy one is scanned again at its next use.
void DirectoryIndexCache::DropWatches() {
  if (watcher_ == nullptr) return;
  for (Kept& kept : kept_) kept.watch.reset();
  byWatch_.clear();
  watcher_->EndAll();
  watcher_ = nullptr;
}

bool DirectoryIndexCache::CaseDiffersIn(const std::string& directory) const {
  auto known = byDirectory_.find(directory);
  return known != byDirectory_.end() && known->second->caseDiffers;
}

void DirectoryIndexCache::NoteCaseDiffersIn(const std::string& directory) {
  auto known = byDirectory_.find(directory);
  if (known != byDirectory_.end() && !known->second->caseDiffers) {
    // Only the first note moves the generation; repeating it would make callers renew answers that
    // still hold.
    known->second->caseDiffers = true;
    ++caseGeneration_;
  }
}

void DirectoryIndexCache::Forget(KeptList::iterator kept) {
  // CaseDiffersIn answers false once the index is gone, so answers kept under the old generation
  // must lapse.
  if (kept->caseDiffers) ++caseGeneration_;
  keptBytes_ -= kept->index.Bytes();
  if (kept->watch) {
    // One directory reached by two paths shares its watch.
    auto [first, last] = byWatch_.equal_range(*kept->watch);
    size_t sharing = 0;
    for (auto it = first; it != last;) {
      if (it->second == &*kept) {
        it = byWatch_.erase(it);
      } else {
        ++sharing, ++it;
      }
    }
    if (sharing == 0) watcher_->Unwatch(*kept->watch);
  }
  // The key is read from the list entry itself, so the map entry goes first and the list node
  // last.
  byDirectory_.erase(kept->directory);
  kept_.erase(kept);
}

// The directory just scanned stays, however large.
void DirectoryIndexCache::MakeRoom() {
  while (keptBytes_ > kKeptBytes && kept_.size() > 1) Forget(std::prev(kept_.end()));
}

}  // namespace quillbrook
