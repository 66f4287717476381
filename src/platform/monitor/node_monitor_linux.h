#pragma once
// The node monitor on a Unix socket: a non-blocking listener, peers checked
// with SO_PEERCRED, each fed the latest whole screen as fast as it reads.
// Memory per monitor is bounded by one screen message and a few small ones;
// one that leaves the door's messages unread for 10 seconds is dropped, and
// so is a peer that has not greeted within 2 seconds. Peers that have not
// greeted yet never take an attached monitor's place: past their own limit
// the oldest of them goes, and a listing is answered whatever the count.
#include <sys/types.h>

#include <deque>
#include <list>
#include <string>

#include "platform/system/clock.h"
#include "platform/system/environment.h"
#include "platform/system/error_output.h"
#include "platform/monitor/monitor_socket_linux.h"
#include "platform/monitor/node_monitor.h"
#include "platform/screen/speaker.h"

namespace quillbrook {

class LinuxNodeMonitor : public NodeMonitor {
 public:
  static constexpr size_t kMaxPeers = 16;         // attached monitors
  static constexpr size_t kMaxWaitingPeers = 16;  // connected, not greeted yet
  static constexpr size_t kMaxQueuedReads = 256;
  static constexpr uint32_t kStallTicks = 182;    // 10 seconds
  static constexpr uint32_t kGreetingTicks = 37;  // the first tick past 2 seconds

  LinuxNodeMonitor(const Environment& environment, Clock& clock);
  ~LinuxNodeMonitor() override;
  LinuxNodeMonitor(const LinuxNodeMonitor&) = delete;
  LinuxNodeMonitor& operator=(const LinuxNodeMonitor&) = delete;

  std::string Listen(int node) override;
  void SetStatusSource(StatusSource source) override { status_ = std::move(source); }
  void SetNoticeSink(NoticeSink sink) override { notice_ = std::move(sink); }
  void SetWatchersSink(WatchersSink sink) override { watchers_ = std::move(sink); }
  size_t AttachedCount() const override;
  void ShowScreen(const TextScreen& screen) override;
  void Ring() override;
  bool KeyWaiting() override;
  uint8_t ReadKey() override;
  void FlushKeys() override { reads_.clear(); }
  int PollDescriptor() const override { return epoll_; }
  void End(int exitCode) override;

  // For the bounds: monitors served, bytes owed to them, keys not yet read.
  size_t PeerCount() const { return peers_.size(); }
  size_t QueuedBytes() const;
  size_t QueuedReads() const { return reads_.size(); }
  const std::string& SocketPath() const { return path_; }

 private:
  struct Peer {
    int fd = -1;
    monitor_wire::MessageParser parser{monitor_wire::Direction::kMonitorToDoor};
    bool greeted = false;
    uint8_t version = 0;        // the protocol version spoken with it
    uint32_t acceptedAt = 0;    // ticks
    bool attached = false;      // greeted, and came to watch
    bool closeWhenSent = false; // a listing or a refusal: done once it is out
    bool owedScreen = false;    // the screen changed since it was last sent
    bool watchingOutput = false;
    std::string out;            // bytes not yet taken by the socket
    size_t sent = 0;
    uint32_t lastProgress = 0;  // ticks at its last read of our messages
  };
  using PeerList = std::list<Peer>;

  std::string HeldNodeLine(const std::string& directory) const;
  void Serve();
  void AcceptAll();
  void DropSilentPeers();
  void ArmGreetingTimer();
  void NoteWatchers();
  bool PeerAllowed(int fd, uid_t& uid) const;
  void Admit(int fd);
  // Each returns false when the peer has been closed.
  bool ReadFrom(PeerList::iterator peer);
  bool Handle(Peer& peer, monitor_wire::MessageParser::Result result);
  void Greeted(Peer& peer, const monitor_wire::Greeting& greeting);
  void Introduce(Peer& peer);
  bool Flush(PeerList::iterator peer);
  PeerList::iterator Close(PeerList::iterator peer);
  void WatchOutput(Peer& peer, bool on);
  const std::string& ScreenMessage();
  void Say(const std::string& line);
  void StopListening();

  const Environment& environment_;
  Clock& clock_;
  StatusSource status_;
  NoticeSink notice_;
  WatchersSink watchers_;
  int node_ = 0;
  std::string path_;
  ListeningSocket listener_;
  int epoll_ = -1;
  int greetingTimer_ = -1;        // wakes the wait when a silent peer's time is up
  uint32_t greetingTimerAt_ = 0;  // ticks it is set for, while armed
  bool greetingTimerArmed_ = false;
  size_t watchersNoted_ = 0;
  PeerList peers_;
  std::deque<uint8_t> reads_;
  SilentSpeaker silence_;
  TextScreen blank_;
  const TextScreen* screen_ = nullptr;
  std::string screenMessage_;
  uint32_t idleServedAt_ = ~uint32_t{0};
  uint64_t screenMessageChanges_ = ~uint64_t{0};
};

}  // namespace quillbrook
