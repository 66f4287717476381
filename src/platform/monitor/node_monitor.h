#pragma once
// The node monitor as the door sees it: monitors attached over a socket
// watch the local screen and type on the local keyboard. The door never
// waits for them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/monitor/monitor_protocol.h"
#include "platform/screen/text_screen.h"

namespace quillbrook {

class NodeMonitor {
 public:
  using StatusSource = std::function<monitor_wire::NodeStatus()>;
  using NoticeSink = std::function<void(std::string_view line)>;
  using WatchersSink = std::function<void()>;

  virtual ~NodeMonitor() = default;
  // Offers the node to monitors. Empty when it listens; else the one line
  // that tells the sysop why the node runs without a monitor. The status
  // source is set first: a door of another home that holds the node's
  // socket is told apart by it.
  virtual std::string Listen(int node) = 0;
  // What a listing is told, and where lines for the sysop go (a refused peer).
  virtual void SetStatusSource(StatusSource source) = 0;
  virtual void SetNoticeSink(NoticeSink sink) = 0;
  // Told whenever a monitor attaches or goes; AttachedCount says how many watch.
  virtual void SetWatchersSink(WatchersSink sink) = 0;
  virtual size_t AttachedCount() const = 0;

  // The local screen is up to date: every monitor is brought to it as fast
  // as it reads. The screen must outlive the monitor.
  virtual void ShowScreen(const TextScreen& screen) = 0;
  virtual void Ring() = 0;

  // Serves the socket (new monitors, their keys, what they are still owed);
  // true when a monitor's key is waiting. Keys read as a keyboard's do: a
  // character, or 0 and then a scan code.
  virtual bool KeyWaiting() = 0;
  virtual uint8_t ReadKey() = 0;
  virtual void FlushKeys() = 0;
  // Readable when the socket needs serving, -1 when not listening.
  virtual int PollDescriptor() const = 0;

  // The door ends: every monitor is told the exit code, the socket goes.
  virtual void End(int exitCode) = 0;
};

// A door without a monitor: a local run before its node is known, a test.
class NoNodeMonitor : public NodeMonitor {
 public:
  std::string Listen(int) override { return {}; }
  void SetStatusSource(StatusSource) override {}
  void SetNoticeSink(NoticeSink) override {}
  void SetWatchersSink(WatchersSink) override {}
  size_t AttachedCount() const override { return 0; }
  void ShowScreen(const TextScreen&) override {}
  void Ring() override {}
  bool KeyWaiting() override { return false; }
  uint8_t ReadKey() override { return 0; }
  void FlushKeys() override {}
  int PollDescriptor() const override { return -1; }
  void End(int) override {}
};

// The one a door gets when it is made without a monitor; it holds nothing.
NodeMonitor& NoMonitor();

}  // namespace quillbrook
