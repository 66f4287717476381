#include "platform/files/directory_index.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "platform/system/ascii.h"

namespace quillbrook {

namespace {

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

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
  return !Before(status.st_ctim, safe) || !Before(status.st_mtim, safe);
}

timespec RealTimeNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

const char* ForSystemCalls(const std::string& directory) { return directory.empty() ? "." : directory.c_str(); }

struct CloseDirectory {
  void operator()(DIR* stream) const { closedir(stream); }
};

// FNV-1a over the capitals.
uint64_t HashOfCapitals(std::string_view name) {
  uint64_t hash = 14695981039346656037ull;
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(AsciiUpper(c))) * 1099511628211ull;
  return hash;
}

bool SameCapitals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

// By capitals, then by the names' bytes.
bool SortsBefore(std::string_view a, std::string_view b) {
  size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    char x = AsciiUpper(a[i]), y = AsciiUpper(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

}  // namespace

bool DirectoryStamp::operator==(const DirectoryStamp& other) const {
  return SameDirectory(other) && modified.tv_sec == other.modified.tv_sec &&
         modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec &&
         changed.tv_nsec == other.changed.tv_nsec;
}

DirectoryIndex::Slot DirectoryIndex::Store(std::string_view name, unsigned char type) {
  Slot slot{static_cast<uint32_t>(arena_.size()), static_cast<uint16_t>(name.size()), type};
  arena_.append(name);
  return slot;
}

void DirectoryIndex::Append(std::string_view name, unsigned char type) {
  // No host name is this long; the offsets stay within 32 bits.
  if (name.size() > UINT16_MAX || arena_.size() + name.size() > UINT32_MAX) return;
  sorted_.push_back(Store(name, type));
}

// Sorts the live entries into a fresh arena, in their order, and makes the
// table of their capitals.
void DirectoryIndex::Seal() {
  std::vector<Slot> live;
  live.reserve(Names());
  for (const Slot& slot : sorted_) {
    if (slot.type != kRemovedType) live.push_back(slot);
  }
  live.insert(live.end(), added_.begin(), added_.end());
  std::sort(live.begin(), live.end(),
            [&](const Slot& a, const Slot& b) { return SortsBefore(NameOf(a), NameOf(b)); });
  std::string arena;
  size_t length = 0;
  for (const Slot& slot : live) length += slot.length;
  arena.reserve(length);
  std::vector<Slot> sorted;
  sorted.reserve(live.size());
  size_t runs = 0;
  for (const Slot& slot : live) {
    std::string_view name = NameOf(slot);
    if (sorted.empty() || !SameCapitals(name, std::string_view(arena.data() + sorted.back().offset,
                                                              sorted.back().length))) {
      ++runs;
    }
    sorted.push_back(Slot{static_cast<uint32_t>(arena.size()), slot.length, slot.type});
    arena.append(name);
  }
  arena_ = std::move(arena);
  sorted_ = std::move(sorted);
  added_.clear();
  added_.shrink_to_fit();
  removed_ = 0;
  // At most three quarters full.
  size_t size = 16;
  while (size * 3 < runs * 4) size *= 2;
  table_.assign(runs == 0 ? 0 : size, kEmpty);
  size_t mask = table_.size() - 1;
  for (uint32_t i = 0; i < sorted_.size(); ++i) {
    if (i > 0 && SameCapitals(NameOf(sorted_[i]), NameOf(sorted_[i - 1]))) continue;
    size_t at = HashOfCapitals(NameOf(sorted_[i])) & mask;
    while (table_[at] != kEmpty) at = (at + 1) & mask;
    table_[at] = i;
  }
}

uint32_t DirectoryIndex::FirstOfCapitals(std::string_view component) const {
  if (table_.empty()) return kEmpty;
  size_t mask = table_.size() - 1;
  for (size_t at = HashOfCapitals(component) & mask; table_[at] != kEmpty; at = (at + 1) & mask) {
    if (SameCapitals(NameOf(sorted_[table_[at]]), component)) return table_[at];
  }
  return kEmpty;
}

// The slot holding exactly this name, a removed sorted one included.
DirectoryIndex::Slot* DirectoryIndex::SlotNamed(std::string_view name) {
  uint32_t first = FirstOfCapitals(name);
  for (uint32_t i = first; i != kEmpty && i < sorted_.size() && SameCapitals(NameOf(sorted_[i]), name); ++i) {
    if (NameOf(sorted_[i]) == name) return &sorted_[i];
  }
  for (Slot& slot : added_) {
    if (NameOf(slot) == name) return &slot;
  }
  return nullptr;
}

// The changes since the seal are searched one by one: once they are more
// than a small share of the names, the index is sealed anew.
void DirectoryIndex::Rebuild() {
  if (added_.size() + removed_ > 32 + Names() / 16) Seal();
}

void DirectoryIndex::Add(std::string_view name, unsigned char type) {
  if (Slot* slot = SlotNamed(name)) {
    if (slot->type == kRemovedType) --removed_;
    slot->type = type;
    return;
  }
  if (name.size() > UINT16_MAX || arena_.size() + name.size() > UINT32_MAX) return;
  added_.push_back(Store(name, type));
  Rebuild();
}

void DirectoryIndex::Remove(std::string_view name) {
  Slot* slot = SlotNamed(name);
  if (slot == nullptr || slot->type == kRemovedType) return;
  if (slot >= added_.data() && slot < added_.data() + added_.size()) {
    *slot = added_.back();
    added_.pop_back();
  } else {
    slot->type = kRemovedType;
    ++removed_;
  }
  Rebuild();
}

void DirectoryIndex::CaseVariants(std::string_view component, std::vector<IndexedEntry>& found) const {
  found.clear();
  uint32_t first = FirstOfCapitals(component);
  for (uint32_t i = first; i != kEmpty && i < sorted_.size() && SameCapitals(NameOf(sorted_[i]), component); ++i) {
    if (sorted_[i].type != kRemovedType) found.push_back({NameOf(sorted_[i]), sorted_[i].type});
  }
  bool fromChanges = false;
  for (const Slot& slot : added_) {
    if (SameCapitals(NameOf(slot), component)) found.push_back({NameOf(slot), slot.type}), fromChanges = true;
  }
  if (fromChanges) {
    std::sort(found.begin(), found.end(), [](const IndexedEntry& a, const IndexedEntry& b) { return a.name < b.name; });
  }
}

std::optional<IndexedEntry> DirectoryIndex::Find(std::string_view component) const {
  std::optional<IndexedEntry> first;
  auto consider = [&](const Slot& slot) {
    std::string_view name = NameOf(slot);
    if (!first || name == component || (first->name != component && name < first->name)) {
      first = IndexedEntry{name, slot.type};
    }
  };
  uint32_t start = FirstOfCapitals(component);
  for (uint32_t i = start; i != kEmpty && i < sorted_.size() && SameCapitals(NameOf(sorted_[i]), component); ++i) {
    if (sorted_[i].type != kRemovedType) consider(sorted_[i]);
  }
  for (const Slot& slot : added_) {
    if (SameCapitals(NameOf(slot), component)) consider(slot);
  }
  return first;
}

void DirectoryIndex::ForEach(const std::function<void(const IndexedEntry&)>& visit) const {
  for (const Slot& slot : sorted_) {
    if (slot.type != kRemovedType) visit({NameOf(slot), slot.type});
  }
  for (const Slot& slot : added_) visit({NameOf(slot), slot.type});
}

size_t DirectoryIndex::Bytes() const {
  return sizeof(*this) + arena_.capacity() + (sorted_.capacity() + added_.capacity()) * sizeof(Slot) +
         table_.capacity() * sizeof(uint32_t);
}

DirectoryIndexCache::DirectoryIndexCache(DirectoryWatcher* watcher) : watcher_(watcher) {}

DirectoryIndexCache::~DirectoryIndexCache() {
  while (!kept_.empty()) Forget(kept_.begin());
}

// Whether the kept index still answers as a fresh scan would, taking the
// notices of a watched directory that may have changed.
bool DirectoryIndexCache::StillTrue(Kept& kept, const DirectoryStamp& now, bool racyNow) {
  if (!kept.stamp.SameDirectory(now)) return false;
  if (!kept.racy && kept.stamp == now) return true;
  if (kept.watch) {
    TakeNotices();
    if (kept.watchEnded) return false;
    kept.stamp = now;
    kept.racy = racyNow;
    return true;
  }
  // A directory that changes again soon after a scan for its last change
  // waits for the next one.
  return kept.scannedForAChange && std::chrono::steady_clock::now() - kept.scannedAt < kBusyRescan;
}

const DirectoryIndex* DirectoryIndexCache::Lookup(const std::string& directory) {
  // The clock is read before the stat: any change after the stat is later
  // than this moment.
  timespec start = RealTimeNow();
  struct stat status;
  bool isDirectory = stat(ForSystemCalls(directory), &status) == 0 && S_ISDIR(status.st_mode);
  bool changed = false;
  auto known = byDirectory_.find(directory);
  if (known != byDirectory_.end()) {
    KeptList::iterator kept = known->second;
    if (isDirectory && StillTrue(*kept, StampOf(status), Racy(status, start))) {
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
  int fd = open(ForSystemCalls(directory), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  timespec start = RealTimeNow();
  struct stat status;
  DIR* opened = fstat(fd, &status) == 0 ? fdopendir(fd) : nullptr;
  if (opened == nullptr) {
    close(fd);
    return nullptr;
  }
  std::unique_ptr<DIR, CloseDirectory> stream(opened);
  // Watched before the scan: whatever changes from here on is noticed.
  std::optional<int> watch = watcher_ ? watcher_->Watch(fd) : std::nullopt;
  Kept kept;
  kept.directory = directory;
  kept.stamp = StampOf(status);
  kept.racy = Racy(status, start);
  kept.scannedAt = std::chrono::steady_clock::now();
  kept.scannedForAChange = forAChange;
  kept.watch = watch;
  try {
    while (dirent* entry = readdir(stream.get())) {
      if (scanCheck_) scanCheck_();
      std::string_view name(entry->d_name);
      if (name == "." || name == "..") continue;
      kept.index.Append(name, entry->d_type);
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
      for (auto& [watch, kept] : byWatch_) kept->watchEnded = true;
      return;
    }
    auto [first, last] = byWatch_.equal_range(notice.watch);
    for (auto it = first; it != last; ++it) {
      Kept& kept = *it->second;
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

bool DirectoryIndexCache::CaseDiffersIn(const std::string& directory) const {
  auto known = byDirectory_.find(directory);
  return known != byDirectory_.end() && known->second->caseDiffers;
}

void DirectoryIndexCache::NoteCaseDiffersIn(const std::string& directory) {
  auto known = byDirectory_.find(directory);
  if (known != byDirectory_.end()) known->second->caseDiffers = true;
}

void DirectoryIndexCache::Forget(KeptList::iterator kept) {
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
    if (sharing == 0 && !kept->watchEnded) watcher_->Unwatch(*kept->watch);
  }
  byDirectory_.erase(kept->directory);
  kept_.erase(kept);
}

// The directory just scanned stays, however large.
void DirectoryIndexCache::MakeRoom() {
  while (keptBytes_ > kKeptBytes && kept_.size() > 1) Forget(std::prev(kept_.end()));
}

}  // namespace quillbrook
