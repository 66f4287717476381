/*
 * Lets a test play both sides of a node monitor through public fields: it presets the answers and
 * queued keys, runs the code under test, then reads back what was noted. The status source and
 * both sinks are stored and not called here, so a test that wants a notice or a status must invoke
 * them itself.
 */
#pragma once
// A node monitor that records what the door showed it and hands out keys
// the test queued.
#include <deque>
#include <string>
#include <vector>

#include "platform/monitor/node_monitor.h"

namespace quillbrook::testing {

class FakeNodeMonitor : public NodeMonitor {
 public:
  std::string Listen(int node) override {
    listenedNode = node;
    return listenAnswer;
  }
  void SetStatusSource(StatusSource source) override { status = std::move(source); }
  void SetNoticeSink(NoticeSink sink) override { notice = std::move(sink); }
  void SetWatchersSink(WatchersSink sink) override { watchers = std::move(sink); }
  size_t AttachedCount() const override { return attached; }
  // Keeps the screen's change count alone, so a test can tell states apart but cannot see the
  // text.
  void ShowScreen(const TextScreen& screen) override { shownChanges.push_back(screen.ChangeCount()); }
  void Ring() override { ++rings; }
  bool KeyWaiting() override {
    ++keyQuestions;  // each one serves the socket
    return !reads.empty();
  }
  uint8_t ReadKey() override {
    if (reads.empty()) return 0;
    const uint8_t read = reads.front();
    reads.pop_front();
    return read;
  }
  void FlushKeys() override { reads.clear(); }
  int PollDescriptor() const override { return pollFd; }
  void End(int exitCode) override { endedWith.push_back(exitCode); }

  std::string listenAnswer;
  int listenedNode = -1;
  StatusSource status;
  NoticeSink notice;
  WatchersSink watchers;
  size_t attached = 0;
  std::vector<uint64_t> shownChanges;
  int rings = 0;
  std::deque<uint8_t> reads;
  int keyQuestions = 0;
  int pollFd = -1;
  std::vector<int> endedWith;
};

}  // namespace quillbrook::testing
