#pragma once
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/directory_watch.h"

namespace quillbrook::testing {

// A machine's directory notices as the test tells them: it refuses every
// watch when `refuse` is set (inotify's limits reached) and hands over the
// notices the test queued. Records the watches it was asked for and ended,
// and whether all of them were ended at once.
class FakeDirectoryWatcher : public DirectoryWatcher {
 public:
  std::optional<int> Watch(int) override {
    if (refuse) return std::nullopt;
    watches.push_back(nextWatch);
    return nextWatch++;
  }
  void Unwatch(int watch) override { unwatched.push_back(watch); }
  void EndAll() override {
    ended = true;
    refuse = true;
  }
  void TakeNotices(const std::function<void(const DirectoryNotice&)>& take) override {
    while (!queued.empty()) {
      DirectoryNotice notice = queued.front();
      queued.pop_front();
      take(notice);
    }
  }

  bool refuse = false;
  std::deque<DirectoryNotice> queued;
  std::vector<int> watches, unwatched;
  bool ended = false;
  int nextWatch = 1;
};

}  // namespace quillbrook::testing
