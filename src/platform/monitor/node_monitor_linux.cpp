#include "platform/monitor/node_monitor_linux.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/monitor/monitor_connection.h"
#include "platform/monitor/monitor_directory.h"
#include "platform/screen/speaker.h"
#include "platform/system/outside_text.h"
#include "platform/system/signals.h"

namespace quillbrook {

namespace wire = monitor_wire;

namespace {

constexpr int kSendBufferBytes = 32 * 1024;  // a few screens: a slow reader is behind soon
constexpr size_t kReadChunk = 512;
constexpr size_t kMaxSmallBacklog = 1024;    // bells behind a screen that is not out yet
// A door at its start asks the one that holds its node who it is, while
// its caller waits for the first byte: the whole exchange (connect,
// greeting, status, identity) gets this long. A holder deep in its work,
// stopped or stuck does not answer in time, and is not waited for.
constexpr int kHolderExchangeMs = 800;

constexpr itimerspec kDisarmed{};

void Watch(int epoll, int op, int fd, uint32_t events) {
  epoll_event event{};
  event.events = events;
  event.data.fd = fd;
  epoll_ctl(epoll, op, fd, &event);
}

std::string RefusalMessage(const std::string& why) {
  std::string out;
  wire::AppendMessage(out, wire::kRefused, why.substr(0, wire::kMaxRefusalText));
  return out;
}

}  // namespace

LinuxNodeMonitor::LinuxNodeMonitor(const Environment& environment, Clock& clock)
    : environment_(environment), clock_(clock), blank_(silence_) {}

LinuxNodeMonitor::~LinuxNodeMonitor() { StopListening(); }

std::string LinuxNodeMonitor::Listen(int node) {
  if (listener_.fd >= 0) return {};
  node_ = node;
  const std::string directory = MonitorDirectoryPath(environment_, geteuid());
  std::string why = PrepareMonitorDirectory(directory);
  if (why.empty()) {
    path_ = NodeSocketPath(directory, node);
    listener_ = ListenOnSocketPath(path_, node);
    why = listener_.why;
  }
  if (listener_.heldByLiveDoor) return HeldNodeLine(directory);
  if (!why.empty()) return "No node monitor: " + why;
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  greetingTimer_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  Watch(epoll_, EPOLL_CTL_ADD, listener_.fd, EPOLLIN);
  Watch(epoll_, EPOLL_CTL_ADD, greetingTimer_, EPOLLIN);
  return {};
}

// Asks the door that holds the node's socket who it is, as a listing does:
// of this BBS home it is a second call on the node, of another home a BBS
// that shares this one's monitor directory.
std::string LinuxNodeMonitor::HeldNodeLine(const std::string& directory) const {
  MonitorConnection holder;
  holder.stopFd = EndSignalDescriptor();
  ConnectToNode(holder, directory, node_, wire::kPurposeList, kHolderExchangeMs);
  std::optional<wire::NodeStatus> theirs;
  if (holder.fd >= 0) theirs = ReceiveNodeStatus(holder, kHolderExchangeMs);
  const wire::NodeStatus ours = status_ ? status_() : wire::NodeStatus{};
  const std::string held = "No node monitor: node " + std::to_string(node_) + " is held by ";
  const std::string where = " in the monitor directory " + directory;
  if (!theirs) {
    return held + "another door, which does not say its BBS home," + where +
           "; give each BBS its own QUILLBROOK_MONITOR_DIR";
  }
  if (theirs->home == ours.home) {
    return held + "another door of this BBS home, " + SafeText(theirs->home) + "," + where +
           " (QUILLBROOK_MONITOR_DIR): a second call on one node";
  }
  // The other door's home came over the wire: shown safely, as any text
  // from outside.
  return held + "a door of another BBS home, " + SafeText(theirs->home) + "," + where +
         "; give each BBS its own QUILLBROOK_MONITOR_DIR";
}

size_t LinuxNodeMonitor::AttachedCount() const {
  size_t attached = 0;
  for (const Peer& peer : peers_) attached += peer.attached && !peer.closeWhenSent ? 1 : 0;
  return attached;
}

size_t LinuxNodeMonitor::QueuedBytes() const {
  size_t total = 0;
  for (const Peer& peer : peers_) total += peer.out.size() - peer.sent;
  return total;
}

void LinuxNodeMonitor::Say(const std::string& line) {
  if (notice_) notice_(line);
}

bool LinuxNodeMonitor::KeyWaiting() {
  Serve();
  return !reads_.empty();
}

uint8_t LinuxNodeMonitor::ReadKey() {
  if (!KeyWaiting()) return 0;
  const uint8_t read = reads_.front();
  reads_.pop_front();
  return read;
}

void LinuxNodeMonitor::Serve() {
  if (listener_.fd < 0) return;
  uint64_t expired = 0;
  if (greetingTimerArmed_ && read(greetingTimer_, &expired, sizeof expired) > 0) {
    greetingTimerArmed_ = false;
  }
  AcceptAll();
  for (auto peer = peers_.begin(); peer != peers_.end();) {
    auto next = std::next(peer);
    ReadFrom(peer);
    peer = next;
  }
  DropSilentPeers();
  NoteWatchers();
  for (auto peer = peers_.begin(); peer != peers_.end();) {
    auto next = std::next(peer);
    Flush(peer);
    peer = next;
  }
  ArmGreetingTimer();
}

void LinuxNodeMonitor::DropSilentPeers() {
  const uint32_t now = clock_.Ticks();
  for (auto peer = peers_.begin(); peer != peers_.end();) {
    peer = !peer->greeted && now - peer->acceptedAt >= kGreetingTicks ? Close(peer) : std::next(peer);
  }
}

// The wait wakes when the oldest silent peer's time is up, and not for it
// before: a door waiting for a key still drops it on time.
void LinuxNodeMonitor::ArmGreetingTimer() {
  auto silent = std::find_if(peers_.begin(), peers_.end(), [](const Peer& peer) { return !peer.greeted; });
  if (silent == peers_.end()) {
    if (greetingTimerArmed_) timerfd_settime(greetingTimer_, 0, &kDisarmed, nullptr);
    greetingTimerArmed_ = false;
    return;
  }
  const uint32_t due = silent->acceptedAt + kGreetingTicks;
  if (greetingTimerArmed_ && due == greetingTimerAt_) return;
  const uint32_t now = clock_.Ticks();
  const uint32_t ticksLeft = static_cast<int32_t>(due - now) > 0 ? due - now : 1;
  const uint64_t ms = static_cast<uint64_t>(ticksLeft / kTicksPerSecond * 1000) + 1;
  itimerspec when{};
  when.it_value.tv_sec = static_cast<time_t>(ms / 1000);
  when.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  timerfd_settime(greetingTimer_, 0, &when, nullptr);
  greetingTimerArmed_ = true;
  greetingTimerAt_ = due;
}

// The door's status bar names the node while a monitor watches: it is told
// at once, and every monitor gets the screen that shows it.
void LinuxNodeMonitor::NoteWatchers() {
  const size_t attached = AttachedCount();
  if (attached == watchersNoted_) return;
  watchersNoted_ = attached;
  if (!watchers_) return;
  const uint64_t changes = screen_ != nullptr ? screen_->ChangeCount() : 0;
  watchers_();
  if (screen_ == nullptr || screen_->ChangeCount() == changes) return;
  for (Peer& peer : peers_) peer.owedScreen = peer.owedScreen || peer.attached;
}

void LinuxNodeMonitor::AcceptAll() {
  for (;;) {
    const int fd = accept4(listener_.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;
    }
    Admit(fd);
  }
}

bool LinuxNodeMonitor::PeerAllowed(int fd, uid_t& uid) const {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  uid = credentials.uid;
  return uid == geteuid() || uid == 0;
}

void LinuxNodeMonitor::Admit(int fd) {
  uid_t uid = static_cast<uid_t>(-1);
  if (!PeerAllowed(fd, uid)) {
    Say("Node monitor refused: a monitor of uid " + std::to_string(uid) + " is not this door's user");
    // A refusal is short and the socket new: it fits, or it is not worth
    // waiting for. Its greeting is of the oldest version, which every
    // monitor reads.
    const std::string refusal =
        wire::EncodeGreeting(static_cast<uint8_t>('0' + node_), wire::kOldestVersion) +
        RefusalMessage("refused: node " + std::to_string(node_) + " serves its own user only");
    send(fd, refusal.data(), refusal.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    close(fd);
    return;
  }
  const auto waiting = [this] {
    return std::count_if(peers_.begin(), peers_.end(), [](const Peer& peer) { return !peer.greeted; });
  };
  while (static_cast<size_t>(waiting()) >= kMaxWaitingPeers) {
    Close(std::find_if(peers_.begin(), peers_.end(), [](const Peer& peer) { return !peer.greeted; }));
  }
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBufferBytes, sizeof kSendBufferBytes);
  Peer& peer = peers_.emplace_back();
  peer.fd = fd;
  peer.acceptedAt = peer.lastProgress = clock_.Ticks();
  Watch(epoll_, EPOLL_CTL_ADD, fd, EPOLLIN);
}

bool LinuxNodeMonitor::ReadFrom(PeerList::iterator peer) {
  // A full queue leaves the rest in the socket until the door takes keys;
  // a greeting is read all the same, or the peer would count as silent.
  while (reads_.size() < kMaxQueuedReads || !peer->greeted) {
    uint8_t bytes[kReadChunk];
    const ssize_t count = recv(peer->fd, bytes, sizeof bytes, 0);
    if (count == 0) {
      Close(peer);
      return false;
    }
    if (count < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
      Close(peer);
      return false;
    }
    for (ssize_t i = 0; i < count; ++i) {
      if (!Handle(*peer, peer->parser.Feed(bytes[i]))) {
        Close(peer);
        return false;
      }
    }
  }
  return true;
}

// False when the peer is to be closed.
bool LinuxNodeMonitor::Handle(Peer& peer, wire::MessageParser::Result result) {
  using Result = wire::MessageParser::Result;
  switch (result) {
    case Result::kMore: return true;
    case Result::kGreeting: Greeted(peer, peer.parser.greeting()); return true;
    case Result::kMessage: break;
    case Result::kBadGreeting:
    case Result::kMalformed: return false;
  }
  const std::string& payload = peer.parser.message().payload;
  // Only keys come from a monitor; each is one read or an extended pair.
  const bool character = payload.size() == 1 && payload[0] != 0;
  const bool extended = payload.size() == 2 && payload[0] == 0;
  if (!peer.attached || !(character || extended)) return false;
  if (!peer.closeWhenSent) reads_.insert(reads_.end(), payload.begin(), payload.end());
  return true;
}

// The door greets once the monitor has: in the monitor's version, when it
// speaks that one.
void LinuxNodeMonitor::Greeted(Peer& peer, const wire::Greeting& greeting) {
  peer.greeted = true;
  const std::string name = "node " + std::to_string(node_);
  const bool known = greeting.version >= wire::kOldestVersion && greeting.version <= wire::kVersion;
  peer.version = known ? greeting.version : wire::kVersion;
  peer.out += wire::EncodeGreeting(static_cast<uint8_t>('0' + node_), peer.version);
  std::string refusal;
  if (!known) {
    refusal = "refused: " + name + " speaks monitor protocol versions " +
              std::to_string(wire::kOldestVersion) + " to " + std::to_string(wire::kVersion) +
              ", not " + std::to_string(greeting.version);
  } else if (greeting.detail == wire::kPurposeList) {
    Introduce(peer);
    peer.closeWhenSent = true;
  } else if (greeting.detail != wire::kPurposeAttach) {
    refusal = "refused: unknown request";
  } else if (AttachedCount() >= kMaxPeers) {
    refusal = "refused: " + name + " has too many monitors";
  } else {
    if (peer.version >= 2) Introduce(peer);
    peer.attached = true;
    peer.owedScreen = true;
  }
  if (!refusal.empty()) {
    peer.out += RefusalMessage(refusal);
    peer.closeWhenSent = true;
  }
}

// The node's status, and from version 2 on its board and home.
void LinuxNodeMonitor::Introduce(Peer& peer) {
  wire::NodeStatus status = status_ ? status_() : wire::NodeStatus{};
  status.node = node_;
  wire::AppendMessage(peer.out, wire::kStatus, wire::EncodeStatus(status));
  if (peer.version >= 2) wire::AppendMessage(peer.out, wire::kIdentity, wire::EncodeIdentity(status));
}

const std::string& LinuxNodeMonitor::ScreenMessage() {
  // Nothing shown yet: a blank screen, so that a monitor has something to draw.
  if (screen_ == nullptr) screen_ = &blank_;
  if (screenMessageChanges_ != screen_->ChangeCount()) {
    screenMessage_.clear();
    wire::AppendMessage(screenMessage_, wire::kScreen, wire::EncodeScreen(*screen_));
    screenMessageChanges_ = screen_->ChangeCount();
  }
  return screenMessage_;
}

bool LinuxNodeMonitor::Flush(PeerList::iterator peer) {
  const uint32_t now = clock_.Ticks();
  for (;;) {
    if (peer->sent == peer->out.size()) {
      peer->out.clear();
      peer->sent = 0;
      peer->lastProgress = now;
      if (peer->closeWhenSent) {
        Close(peer);
        return false;
      }
      if (!peer->owedScreen) break;
      // Behind or not, what it gets next is the screen as it is now.
      peer->out = ScreenMessage();
      peer->owedScreen = false;
    }
    const ssize_t count = send(peer->fd, peer->out.data() + peer->sent,
                               peer->out.size() - peer->sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (count > 0) {
      peer->sent += static_cast<size_t>(count);
      peer->lastProgress = now;
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    Close(peer);
    return false;
  }
  if (!peer->out.empty() && now - peer->lastProgress > kStallTicks) {
    Close(peer);
    return false;
  }
  WatchOutput(*peer, !peer->out.empty());
  return true;
}

void LinuxNodeMonitor::WatchOutput(Peer& peer, bool on) {
  if (peer.watchingOutput == on) return;
  Watch(epoll_, EPOLL_CTL_MOD, peer.fd, on ? EPOLLIN | EPOLLOUT : EPOLLIN);
  peer.watchingOutput = on;
}

LinuxNodeMonitor::PeerList::iterator LinuxNodeMonitor::Close(PeerList::iterator peer) {
  epoll_ctl(epoll_, EPOLL_CTL_DEL, peer->fd, nullptr);
  close(peer->fd);
  return peers_.erase(peer);
}

void LinuxNodeMonitor::ShowScreen(const TextScreen& screen) {
  if (screen_ != &screen) screenMessageChanges_ = ~uint64_t{0};
  screen_ = &screen;
  if (listener_.fd < 0) return;
  for (Peer& peer : peers_) peer.owedScreen = peer.attached;
  // A showing serves the socket too, so that a door busy between its waits
  // still answers a listing; with nobody attached, at most once a tick, as a
  // print to the screen may show it byte by byte.
  if (peers_.empty()) {
    const uint32_t now = clock_.Ticks();
    if (now == idleServedAt_) return;
    idleServedAt_ = now;
  }
  Serve();
}

void LinuxNodeMonitor::Ring() {
  for (auto peer = peers_.begin(); peer != peers_.end();) {
    auto next = std::next(peer);
    if (peer->attached && peer->out.size() - peer->sent < kMaxSmallBacklog) {
      wire::AppendMessage(peer->out, wire::kBell, {});
      Flush(peer);
    }
    peer = next;
  }
}

void LinuxNodeMonitor::End(int exitCode) {
  // A monitor that has just connected and greeted is told of the end too,
  // rather than finding the socket closed under its greeting.
  Serve();
  const std::string code(1, static_cast<char>(exitCode & 0xFF));
  for (auto peer = peers_.begin(); peer != peers_.end();) {
    auto next = std::next(peer);
    if (Flush(peer) && peer->attached) {
      wire::AppendMessage(peer->out, wire::kEnded, code);
      peer->closeWhenSent = true;
      if (Flush(peer)) Close(peer);
    }
    peer = next;
  }
  StopListening();
}

void LinuxNodeMonitor::StopListening() {
  while (!peers_.empty()) Close(peers_.begin());
  if (listener_.fd >= 0) {
    RemoveOwnSocket(path_, listener_);
    close(listener_.fd);
    listener_ = {};
  }
  if (epoll_ >= 0) close(epoll_);
  epoll_ = -1;
  if (greetingTimer_ >= 0) close(greetingTimer_);
  greetingTimer_ = -1;
  greetingTimerArmed_ = false;
}

}  // namespace quillbrook
