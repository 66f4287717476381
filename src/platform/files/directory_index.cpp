#include "platform/files/directory_index.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "platform/files/dos_wildcard.h"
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

const char* ForSystemCalls(const std::string& directory) { return directory.empty() ? "." : directory.c_str(); }

struct CloseDirectory {
  void operator()(DIR* stream) const { closedir(stream); }
};

}  // namespace

bool DirectoryStamp::operator==(const DirectoryStamp& other) const {
  return device == other.device && inode == other.inode && modified.tv_sec == other.modified.tv_sec &&
         modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec &&
         changed.tv_nsec == other.changed.tv_nsec;
}

DirectoryIndex::DirectoryIndex(std::vector<IndexedEntry> entries) : entries_(std::move(entries)) {
  std::vector<std::pair<std::string, uint32_t>> keyed;
  keyed.reserve(entries_.size());
  for (uint32_t i = 0; i < entries_.size(); ++i) keyed.emplace_back(UpperText(entries_[i].name), i);
  std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : entries_[a.second].name < entries_[b.second].name;
  });
  std::vector<IndexedEntry> sorted;
  sorted.reserve(entries_.size());
  runs_.reserve(keyed.size());
  for (uint32_t i = 0; i < keyed.size(); ++i) {
    sorted.push_back(std::move(entries_[keyed[i].second]));
    auto [run, fresh] = runs_.try_emplace(std::move(keyed[i].first), Run{i, 0});
    ++run->second.count;
  }
  entries_ = std::move(sorted);
}

std::span<const IndexedEntry> DirectoryIndex::CaseVariants(std::string_view component) const {
  auto run = runs_.find(UpperText(component));
  if (run == runs_.end()) return {};
  return std::span<const IndexedEntry>(entries_).subspan(run->second.first, run->second.count);
}

const IndexedEntry* DirectoryIndex::Find(std::string_view component) const {
  std::span<const IndexedEntry> variants = CaseVariants(component);
  if (variants.empty()) return nullptr;
  for (const IndexedEntry& entry : variants) {
    if (entry.name == component) return &entry;
  }
  return &variants.front();
}

const DirectoryIndex* DirectoryIndexCache::Lookup(const std::string& directory) {
  // The clock is read before the stat: any change after the stat is later
  // than this moment.
  timespec start{};
  clock_gettime(CLOCK_REALTIME, &start);
  struct stat status;
  bool isDirectory = stat(ForSystemCalls(directory), &status) == 0 && S_ISDIR(status.st_mode);
  auto known = byDirectory_.find(directory);
  if (known != byDirectory_.end()) {
    Kept& kept = *known->second;
    if (isDirectory && !kept.racy && kept.stamp == StampOf(status)) {
      kept_.splice(kept_.begin(), kept_, known->second);
      return &kept.index;
    }
    Forget(known->second);
  }
  if (!isDirectory) return nullptr;
  std::optional<DirectoryIndex> index = Scan(directory);
  if (!index) return nullptr;
  keptNames_ += index->Entries().size();
  kept_.push_front(Kept{directory, StampOf(status), Racy(status, start), std::move(*index)});
  byDirectory_[directory] = kept_.begin();
  MakeRoom();
  return &kept_.front().index;
}

bool DirectoryIndexCache::CaseDiffersIn(const std::string& directory) const {
  auto known = byDirectory_.find(directory);
  return known != byDirectory_.end() && known->second->caseDiffers;
}

void DirectoryIndexCache::NoteCaseDiffersIn(const std::string& directory) {
  auto known = byDirectory_.find(directory);
  if (known != byDirectory_.end()) known->second->caseDiffers = true;
}

std::optional<DirectoryIndex> DirectoryIndexCache::Scan(const std::string& directory) {
  std::unique_ptr<DIR, CloseDirectory> stream(opendir(ForSystemCalls(directory)));
  if (!stream) return std::nullopt;
  std::vector<IndexedEntry> entries;
  while (dirent* entry = readdir(stream.get())) {
    if (scanCheck_) scanCheck_();
    std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    entries.push_back(IndexedEntry{std::string(name), entry->d_type});
  }
  return DirectoryIndex(std::move(entries));
}

void DirectoryIndexCache::Forget(KeptList::iterator kept) {
  keptNames_ -= kept->index.Entries().size();
  byDirectory_.erase(kept->directory);
  kept_.erase(kept);
}

// The directory just scanned stays, however large.
void DirectoryIndexCache::MakeRoom() {
  while (keptNames_ > kKeptNames && kept_.size() > 1) Forget(std::prev(kept_.end()));
}

}  // namespace quillbrook
