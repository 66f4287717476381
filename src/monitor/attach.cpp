/*
 * Shows one door's screen on this terminal and carries typed keys back to it. The attach call
 * connects, takes the node's status and then a first message, and hands over to a session only if
 * neither brought a refusal. The session sleeps in one poll on the door's socket and the terminal:
 * received bytes pass through the connection's parser into the text screen, which is then drawn,
 * while keys are framed into a buffer that drains as the socket takes them. A step that returns
 * false ends the session, with its exit code and last line already stored.
 */
#include "monitor/attach.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "monitor/screen_image.h"
#include "platform/keyboard/keyboard_linux.h"
#include "platform/monitor/monitor_connection.h"
#include "platform/monitor/node_title.h"
#include "platform/screen/cp437_text.h"
#include "platform/screen/speaker.h"
#include "platform/screen/terminal_descriptor.h"
#include "platform/screen/terminal_presenter.h"
#include "platform/system/outside_text.h"

namespace quillbrook {

namespace wire = monitor_wire;

namespace {

// A door answers between its waits and its prints; one deep in its work
// (a long tally) may keep a monitor waiting a while.
constexpr int kAttachTimeoutMs = 10000;
// At this many unsent bytes the terminal is left out of the poll until the socket takes some. The
// bound is soft, since one pass reads every key that waits.
constexpr size_t kMaxUnsentKeys = 4096;

// The handler only sets a flag, because drawing is not allowed inside a signal handler; the poll
// loop redraws when EINTR wakes it.
volatile sig_atomic_t terminalResized = 0;
void NoteResize(int) { terminalResized = 1; }

// One attached session: the door's messages drawn, the sysop's keys sent.
class Session {
 public:
  // Without a terminal for input keysFd_ is -1, which poll ignores, so the session only shows the
  // screen.
  Session(MonitorConnection& connection, int node, int inFd, int outFd)
      : connection_(connection), node_(node), keysFd_(IsTerminal(inFd) ? inFd : -1),
        keyboard_(inFd), presenter_(outFd), screen_(speaker_) {}

  AttachResult Run(const wire::Message& first);

 private:
  bool ReadDoor();               // false when the session is over
  bool Act(const wire::Message& message);
  bool ReadKeys();
  bool SendKeys();
  // Stores the result and returns false, so that a step can end the session with a single return.
  bool Over(int exitCode, std::string message);

  MonitorConnection& connection_;
  int node_;
  int keysFd_;
  TerminalKeyboard keyboard_;
  TerminalPresenter presenter_;
  SilentSpeaker speaker_;
  TextScreen screen_;
  // Framed key messages the socket has not taken yet; after a partial send it may begin in the
  // middle of one.
  std::string unsent_;
  AttachResult result_;
};

bool Session::Over(int exitCode, std::string message) {
  result_ = {exitCode, std::move(message)};
  return false;
}

AttachResult Session::Run(const wire::Message& first) {
  const std::string name = "node " + std::to_string(node_);
  bool going = Act(first);
  if (going) presenter_.Show(screen_);
  while (going) {
    // POLLOUT is asked for only while keys are unsent: a socket with room is ready at once, and
    // the loop would spin.
    pollfd fds[2] = {{connection_.fd, static_cast<short>(POLLIN | (unsent_.empty() ? 0 : POLLOUT)), 0},
                     {unsent_.size() < kMaxUnsentKeys ? keysFd_ : -1, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno != EINTR) return {1, name + ": " + std::strerror(errno)};
      if (terminalResized) presenter_.Show(screen_);
      terminalResized = 0;
      continue;
    }
    // A hang-up is read too, so that bytes sent before the close, such as the door's end message,
    // still count.
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR) && !ReadDoor()) break;
    if (fds[1].revents & POLLIN && !ReadKeys()) break;
    // A terminal that hung up would wake every poll; the screen goes on without keys.
    if (fds[1].revents & (POLLHUP | POLLERR)) keysFd_ = -1;
    going = unsent_.empty() || SendKeys();
  }
  presenter_.Restore(screen_);
  keyboard_.Restore();
  return result_;
}

bool Session::ReadDoor() {
  const std::string name = "node " + std::to_string(node_);
  uint8_t bytes[16384];
  const ssize_t count = recv(connection_.fd, bytes, sizeof bytes, MSG_DONTWAIT);
  if (count < 0 && (errno == EAGAIN || errno == EINTR)) return true;
  if (count <= 0) return Over(1, name + " ended (connection lost)");
  // One read may hold part of a message or several; the parser keeps its place between reads, and
  // the screen is drawn once for them all.
  for (ssize_t i = 0; i < count; ++i) {
    switch (connection_.parser.Feed(bytes[i])) {
      case wire::MessageParser::Result::kMore: break;
      case wire::MessageParser::Result::kMessage:
        if (!Act(connection_.parser.message())) return false;
        break;
      default: return Over(1, name + " sent what this monitor does not understand");
    }
  }
  presenter_.Show(screen_);
  return true;
}

bool Session::Act(const wire::Message& message) {
  const std::string name = "node " + std::to_string(node_);
  switch (message.type) {
    case wire::kScreen: {
      std::optional<wire::ScreenImage> image = wire::DecodeScreen(message.payload);
      if (!image) return Over(1, name + " sent a screen this monitor does not understand");
      LoadScreenImage(screen_, *image);
      return true;
    }
    case wire::kBell: presenter_.Ring(screen_); return true;
    case wire::kEnded:
      // Drawn here because returning false skips the draw at the end of ReadDoor. The cast below
      // keeps an exit code such as 202 from showing as -54 where char is signed.
      presenter_.Show(screen_);
      return Over(0, name + " ended (exit code " +
                         std::to_string(static_cast<uint8_t>(message.payload[0])) + ")");
    case wire::kRefused: return Over(1, message.payload);
    default: return true;  // a listing's status is no business of an attached monitor
  }
}

bool Session::ReadKeys() {
  while (keyboard_.KeyWaiting()) {
    const uint8_t read = keyboard_.ReadKey();
    // The detach key is not passed on, and keys still queued at that moment are dropped with the
    // session.
    if (read == kDetachKey) return Over(0, "detached from node " + std::to_string(node_));
    std::string key(1, static_cast<char>(read));
    // A 0 announces an extended key; its second byte goes into the same message, so the pair
    // cannot be split.
    if (read == 0) key += static_cast<char>(keyboard_.ReadKey());
    wire::AppendMessage(unsent_, wire::kKey, key);
  }
  return true;
}

bool Session::SendKeys() {
  // MSG_NOSIGNAL turns a closed connection into an error instead of a SIGPIPE, which would end the
  // program before the terminal is restored. If 6 of 10 bytes are taken, the last 4 stay for the
  // next try.
  const ssize_t count = send(connection_.fd, unsent_.data(), unsent_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (count > 0) unsent_.erase(0, static_cast<size_t>(count));
  if (count < 0 && errno != EAGAIN && errno != EINTR) {
    return Over(1, "node " + std::to_string(node_) + " ended (connection lost)");
  }
  return true;
}

}  // namespace

AttachResult AttachToNode(const std::string& directory, int node, int inFd, int outFd) {
  MonitorConnection connection;
  ConnectToNode(connection, directory, node, wire::kPurposeAttach, kAttachTimeoutMs);
  if (connection.fd < 0) return {1, connection.error};
  // A refusal comes before anything is drawn, so the terminal is left alone.
  const std::string name = "node " + std::to_string(node);
  const std::optional<wire::NodeStatus> status = ReceiveNodeStatus(connection, kAttachTimeoutMs);
  if (!connection.refusal.empty()) return {1, connection.refusal};
  if (!status) {
    return {1, name + ": " + (connection.error.empty() ? "it did not say who it is" : connection.error)};
  }
  // Waited for before the session exists, since a refusal may also come after the status.
  if (!ReceiveMessage(connection, kAttachTimeoutMs)) return {1, name + ": " + connection.error};
  const wire::Message first = connection.parser.message();
  if (first.type == wire::kRefused) return {1, first.payload};
  // Which door this is, before its screen takes the terminal: the line goes
  // up into the scrollback, and the door's status bar names it too. The
  // names in it came from the door's records and its home from its host:
  // shown safely, CP437 as UTF-8.
  wire::NodeStatus shown = *status;
  shown.caller = SafeCp437Text(status->caller);
  shown.board = SafeCp437Text(status->board);
  shown.home = SafeText(status->home);
  WriteAllToFd(outFd, NodeTitle(shown) + "\n");
  struct sigaction resize {};
  resize.sa_handler = NoteResize;
  sigaction(SIGWINCH, &resize, nullptr);
  Session session(connection, node, inFd, outFd);
  return session.Run(first);
}

}  // namespace quillbrook
