#include "platform/monitor/node_monitor_linux.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/monitor/monitor_directory.h"
#include "platform/screen/speaker.h"

namespace quillbrook {

namespace wire = monitor_wire;

namespace {

constexpr int kSendBufferBytes = 32 * 1024;  // a few screens: a slow reader is behind soon
constexpr size_t kReadChunk = 512;
constexpr size_t kMaxSmallBacklog = 1024;    // bells behind a screen that is not out yet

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
  const std::string directory = MonitorDirectoryPath(environment_, geteuid());
  std::string why = PrepareMonitorDirectory(directory);
  if (why.empty()) {
    path_ = NodeSocketPath(directory, node);
    listener_ = ListenOnSocketPath(path_, node);
    why = listener_.why;
  }
  if (!why.empty()) return "No node monitor: " + why;
  node_ = node;
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  Watch(epoll_, EPOLL_CTL_ADD, listener_.fd, EPOLLIN);
  return {};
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
  AcceptAll();
  for (auto peer = peers_.begin(); peer != peers_.end();) {
    auto next = std::next(peer);
    if (ReadFrom(peer)) Flush(peer);
    peer = next;
  }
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
  std::string refusal;
  if (!PeerAllowed(fd, uid)) {
    Say("Node monitor refused: a monitor of uid " + std::to_string(uid) + " is not this door's user");
    refusal = RefusalMessage("refused: node " + std::to_string(node_) + " serves its own user only");
  } else if (peers_.size() >= kMaxPeers) {
    refusal = RefusalMessage("refused: node " + std::to_string(node_) + " has too many monitors");
  }
  if (!refusal.empty()) {
    // A refusal is short and the socket new: it fits, or it is not worth waiting for.
    refusal.insert(0, wire::EncodeGreeting(static_cast<uint8_t>('0' + node_)));
    send(fd, refusal.data(), refusal.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    close(fd);
    return;
  }
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBufferBytes, sizeof kSendBufferBytes);
  Peer& peer = peers_.emplace_back();
  peer.fd = fd;
  peer.out = wire::EncodeGreeting(static_cast<uint8_t>('0' + node_));
  peer.lastProgress = clock_.Ticks();
  Watch(epoll_, EPOLL_CTL_ADD, fd, EPOLLIN);
  Flush(std::prev(peers_.end()));
}

bool LinuxNodeMonitor::ReadFrom(PeerList::iterator peer) {
  // A full queue leaves the rest in the socket until the door takes keys.
  while (reads_.size() < kMaxQueuedReads) {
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

void LinuxNodeMonitor::Greeted(Peer& peer, const wire::Greeting& greeting) {
  if (greeting.version != wire::kVersion) {
    peer.out += RefusalMessage("refused: node " + std::to_string(node_) +
                               " speaks monitor protocol version " + std::to_string(wire::kVersion) +
                               ", not " + std::to_string(greeting.version));
    peer.closeWhenSent = true;
  } else if (greeting.detail == wire::kPurposeList) {
    wire::NodeStatus status = status_ ? status_() : wire::NodeStatus{};
    status.node = node_;
    wire::AppendMessage(peer.out, wire::kStatus, wire::EncodeStatus(status));
    peer.closeWhenSent = true;
  } else if (greeting.detail == wire::kPurposeAttach) {
    peer.attached = true;
    peer.owedScreen = true;
  } else {
    peer.out += RefusalMessage("refused: unknown request");
    peer.closeWhenSent = true;
  }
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
}

}  // namespace quillbrook
