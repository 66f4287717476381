/*
 * Serves the pages, the node listing and the live WebSockets from one libwebsockets loop, which
 * also watches the doors' sockets, the monitor directories and the end signals. RunWebView makes
 * the token and the listening socket, then starts, runs and stops a WebView, whose Callback hands
 * out the loop's events. A door's news arrives in LinkRead or QueryRead and is only marked as owed
 * to each Viewer; Writeable sends it when that page's socket has room, so a slow page holds up no
 * other. The state has no locks, as the loop calls back on the thread that runs it.
 */
#include "web/web_view.h"

#include <fcntl.h>
#include <libwebsockets.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/monitor/monitor_directory.h"
#include "platform/screen/cp437.h"
#include "platform/system/outside_text.h"
#include "platform/system/signals.h"
#include "web/access_token.h"
#include "web/door_link.h"
#include "web/node_json.h"
#include "web/page_assets.h"
#include "web/page_keys.h"
#include "web/json_string.h"
#include "web/web_route.h"

namespace quillbrook {

namespace wire = monitor_wire;

namespace {

// Nodes are numbered 0 to 9, the one digit that a route can carry, and the number is the index
// into nodes_ and owedScreen.
constexpr int kNodes = 10;
// A page that has taken nothing of what it is owed for this long is
// dropped; nobody else waits for it meanwhile.
constexpr int kStallSeconds = 5;
// Counts WebSocket pages only; AdmitLive answers 503 beyond it.
constexpr size_t kMaxViewers = 64;
constexpr unsigned kMaxConnections = 160;  // descriptors: pages, doors, listener and the rest
constexpr int kSendBufferBytes = 64 * 1024;
// A listing waits this long for a door, as the terminal listing does.
constexpr lws_usec_t kListingUs = 1000 * LWS_US_PER_MS;
// After a door draws, what it does is asked a moment later, when the
// drawing has led to its next activity.
constexpr lws_usec_t kStatusDelayUs = 300 * LWS_US_PER_MS;
constexpr size_t kMaxQueuedBells = 16;
// Space in Reply's buffer for the status line and all headers. Headers that do not fit make the
// library's call fail, and the connection is closed.
constexpr size_t kHeaderRoom = 2048;

// What a descriptor adopted into the event loop is.
enum class Role { kListener, kSignals, kDirectory, kLink, kQuery };

class WebView;

// Hung on an adopted connection as its opaque pointer, by which Raw learns what the descriptor is.
// A connection whose pointer has been set to null is let go of: its remaining callbacks do
// nothing.
struct Owner {
  WebView* view = nullptr;
  Role role = Role::kListener;
  int node = -1;
};

struct Timer {
  lws_sorted_usec_list_t sul{};  // first, so that the timer is found from it
  WebView* view = nullptr;
  int node = -1;  // -1: the listing's deadline
};

// What is known of one node and up to two connections to its door: the link, which lasts while
// pages watch, and the query, which asks once and closes. Each DoorLink is set and cleared
// together with its wsi; Raw compares the wsi to tell a current connection from an older one still
// closing.
struct Node {
  std::unique_ptr<DoorLink> link;  // attached while a page watches the node
  lws* linkWsi = nullptr;
  std::unique_ptr<DoorLink> query;  // a listing under way
  lws* queryWsi = nullptr;
  Owner linkOwner, queryOwner;
  Timer statusTimer;
  bool statusDue = false;
  std::optional<NodeEntry> entry;  // what the door last said of itself
  bool busy = false;               // its socket accepts, its door did not answer a listing
  std::string refusal;             // what it said when it refused this monitor
  bool tried = false;              // attaching failed: not again before the directory changes
};

// What one page is still owed. Screens and the listing are flags, because only their latest state
// matters and it is read at sending time; events are queued, because each one happened and is to
// be told.
struct Viewer {
  int node = -1;  // -1: the wall, every node
  bool owedList = true;
  std::array<bool, kNodes> owedScreen{};
  std::deque<std::string> events;  // JSON texts
  std::string incoming;            // a message from the page, until its last fragment
  bool waiting = false;            // asked to write and not written yet
  int nextScreen = 0;              // where the round of owed screens goes on
};

// The value goes in as it stands, so it must be JSON already: a number, or a text from JsonString.
// ("ended", 3, "code", "0") gives {"t":"ended","node":3,"code":0}; an empty key leaves the pair
// out.
std::string EventJson(const char* type, int node, const std::string& key, const std::string& value) {
  std::string out = "{\"t\":\"" + std::string(type) + "\",\"node\":" + std::to_string(node);
  if (!key.empty()) out += ",\"" + key + "\":" + value;
  return out + "}";
}

std::string JsonString(const std::string& utf8) {
  std::string out;
  AppendJsonString(out, utf8);
  return out;
}

// "const CP437 = [...]": the door's glyph of every byte, for the page's renderer.
std::string GlyphTable() {
  std::string out = "const CP437 = ";
  std::string glyphs;
  for (int byte = 0; byte < 256; ++byte) glyphs.append(Cp437ToUtf8(static_cast<uint8_t>(byte)));
  AppendJsonString(out, glyphs);
  return out + ";\n";
}

std::string Header(lws* wsi, enum lws_token_indexes token) {
  const int length = lws_hdr_total_length(wsi, token);
  if (length <= 0) return {};
  // The length leaves out the closing null, which the library writes too: hence one more byte, cut
  // off again by the resize.
  std::string value(static_cast<size_t>(length) + 1, '\0');
  const int copied = lws_hdr_copy(wsi, value.data(), length + 1, token);
  value.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return value;
}

// The value of "?token=" in the address, when there is one.
std::optional<std::string> TokenArgument(lws* wsi) {
  char argument[512];
  const char* value = lws_get_urlarg_by_name(wsi, "token=", argument, sizeof argument);
  // Nothing and a wrong value differ: without the argument AdmitRequest looks at the cookie, with
  // a wrong one it refuses and never gets to the cookie.
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// Used in the order Start, Run, Stop; Stop is also called after a Start that failed. The loop and
// the timers hold pointers into the object, so it must not move or go away before Stop has
// returned.
class WebView {
 public:
  WebView(std::vector<std::string> directories, std::function<std::string(int)> directoryOf, std::string token,
          uint16_t port)
      : directories_(std::move(directories)), directoryOf_(std::move(directoryOf)), token_(std::move(token)),
        cookieName_(TokenCookieName(port)),
        script_(GlyphTable() + std::string(kPageScript)) {
    // Set once for good: the nodes live in a member array, so the loop can keep pointers to these
    // owners and timers across any number of connections.
    for (int node = 0; node < kNodes; ++node) {
      nodes_[node].linkOwner = {this, Role::kLink, node};
      nodes_[node].queryOwner = {this, Role::kQuery, node};
      nodes_[node].statusTimer.view = this;
      nodes_[node].statusTimer.node = node;
    }
    listingTimer_.view = this;
  }

  bool Start(int listenFd, std::string& why, bool libraryLog);
  void Run();
  void Stop();
  int Callback(lws* wsi, lws_callback_reasons reason, void* in, size_t len);
  void TimerDue(Timer& timer);

 private:
  bool Adopt(int fd, Owner& owner, lws** wsi);
  int Raw(lws* wsi, lws_callback_reasons reason);
  void AcceptAll();
  void DirectoryChanged();

  // The nodes.
  bool Wanted(int node) const;
  bool SocketThere(int node) const;
  void UpdateLinks();
  void OpenLink(int node);
  void CloseLink(int node);
  void LinkRead(int node);
  void LinkClosed(int node);
  void StartQuery(int node);
  void QueryRead(int node);
  void QueryClosed(int node);
  void ScheduleStatus(int node);
  void SetEntry(int node, std::optional<NodeEntry> entry);
  std::string NodesJsonNow() const;

  // The pages.
  int Http(lws* wsi, const char* path);
  int Reply(lws* wsi, unsigned status, const char* type, std::string_view body,
            const std::vector<std::pair<std::string, std::string>>& headers = {});
  int ReplyNodes(lws* wsi);
  void ListingDone();
  bool AdmitLive(lws* wsi);
  void Established(lws* wsi);
  int Receive(lws* wsi, const void* in, size_t len);
  int Writeable(lws* wsi);
  void Owe(lws* wsi, Viewer& viewer);
  void OweList();
  void OweScreen(int node);
  // A bell is dropped for a page that has many events waiting already.
  enum class EventKind : uint8_t { kKept, kBell };
  void OweEvent(int node, std::string json, EventKind kind = EventKind::kKept);
  void KeyFlow(int node);

  std::vector<std::string> directories_;
  std::function<std::string(int)> directoryOf_;
  std::string token_;
  std::string cookieName_;
  std::string script_;
  lws_context* context_ = nullptr;
  lws_vhost* vhost_ = nullptr;
  int listenFd_ = -1;
  int inotifyFd_ = -1;
  int signalFd_ = -1;
  Owner listenerOwner_{this, Role::kListener, -1};
  Owner signalOwner_{this, Role::kSignals, -1};
  Owner directoryOwner_{this, Role::kDirectory, -1};
  std::array<Node, kNodes> nodes_;
  // Keyed by connection, from Established until the closed callback. A map keeps references to one
  // viewer valid while others come and go.
  std::map<lws*, Viewer> viewers_;
  // Only connections still open may stand here; Callback takes out one that closes while it waits.
  std::vector<lws*> nodesRequests_;  // waiting for a listing to finish
  Timer listingTimer_;
  bool listing_ = false;
  bool stopping_ = false;
  // Reused for every reply and message; its content matters only until lws_write returns.
  std::vector<unsigned char> out_;
};

int CallbackOf(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
  lws_context* context = lws_get_context(wsi);
  auto* view = context != nullptr ? static_cast<WebView*>(lws_context_user(context)) : nullptr;
  // Without a view to hand the event to, the library's default handler answers.
  if (view == nullptr) return lws_callback_http_dummy(wsi, reason, user, in, len);
  return view->Callback(wsi, reason, in, len);
}

void TimerCallback(lws_sorted_usec_list_t* sul) {
  Timer* timer = reinterpret_cast<Timer*>(sul);
  timer->view->TimerDue(*timer);
}

// One protocol serves the pages, the WebSocket (which the page asks for by
// name) and the adopted descriptors.
// A page's messages are small; what goes to it (the script, a screen) is
// sent whole.
constexpr size_t kMaxSend = 64 * 1024;
// Both names lead to the same callback. The 0 after it asks for no per-connection memory, since
// viewers_ and the owners hold that state.
lws_protocols kProtocols[] = {
    {"http", CallbackOf, 0, kMaxPageMessage, 0, nullptr, kMaxSend},
    {"quillbrook", CallbackOf, 0, kMaxPageMessage, 0, nullptr, kMaxSend},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

bool WebView::Start(int listenFd, std::string& why, bool libraryLog) {
  lws_set_log_level(libraryLog ? 0xff : LLL_ERR, nullptr);
  lws_context_creation_info info{};
  // The library opens no port of its own: the listening socket is adopted below, and AcceptAll
  // takes its connections.
  info.port = CONTEXT_PORT_NO_LISTEN_SERVER;
  info.protocols = kProtocols;
  // With explicit vhosts the context comes without one, so lws_create_vhost has to follow before
  // anything can be adopted.
  info.options = LWS_SERVER_OPTION_EXPLICIT_VHOSTS | LWS_SERVER_OPTION_DISABLE_IPV6;
  info.gid = -1;
  info.uid = -1;
  info.user = this;
  info.fd_limit_per_thread = kMaxConnections;
  info.timeout_secs = 10;
  info.keepalive_timeout = 5;
  context_ = lws_create_context(&info);
  if (context_ != nullptr) vhost_ = lws_create_vhost(context_, &info);
  if (vhost_ == nullptr) {
    why = "cannot start the web server";
    // There is no vhost to adopt the socket yet, so it is closed here.
    close(listenFd);
    return false;
  }
  listenFd_ = listenFd;
  lws* wsi = nullptr;
  if (!Adopt(listenFd, listenerOwner_, &wsi)) {
    why = "cannot serve the listening socket";
    return false;
  }
  // The end signals wake the loop through a copy of their descriptor, which
  // the loop closes at its end.
  InstallEndSignalHandlers();
  signalFd_ = fcntl(EndSignalDescriptor(), F_DUPFD_CLOEXEC, 0);
  if (signalFd_ < 0 || !Adopt(signalFd_, signalOwner_, &wsi)) {
    why = "cannot watch the end signals";
    return false;
  }
  // Nodes that start or end show as the directory changes, without asking
  // it over and over.
  inotifyFd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotifyFd_ < 0 || !Adopt(inotifyFd_, directoryOwner_, &wsi)) {
    why = std::string("cannot watch the monitor directories: ") + std::strerror(errno);
    return false;
  }
  for (const std::string& directory : directories_) {
    // Moves count as well as creation and deletion, since a socket can be renamed into place. A
    // directory that does not exist makes the start fail here.
    if (inotify_add_watch(inotifyFd_, directory.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM) < 0) {
      why = "cannot watch the monitor directory " + directory + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

// Gives fd to the loop and ties it to owner, which Raw reads back. The loop keeps the bare
// pointer, so owner must outlive the connection; the callers pass members of the view. Events that
// arrive during the adoption itself find no owner yet.
bool WebView::Adopt(int fd, Owner& owner, lws** wsi) {
  lws_sock_file_fd_type descriptor;
  descriptor.filefd = fd;
  *wsi = lws_adopt_descriptor_vhost(vhost_, LWS_ADOPT_RAW_FILE_DESC, descriptor, "quillbrook", nullptr);
  if (*wsi == nullptr) return false;
  lws_set_opaque_user_data(*wsi, &owner);
  return true;
}

void WebView::Run() {
  // An end signal only sets stopping_ in Raw; the service call that brought it returns, and the
  // loop ends at this test.
  while (!stopping_ && lws_service(context_, 0) >= 0) {
  }
}

void WebView::Stop() {
  for (Node& node : nodes_) {
    // The timers are entries in lists of the context, so they are taken out before it goes.
    lws_sul_cancel(&node.statusTimer.sul);
  }
  lws_sul_cancel(&listingTimer_.sul);
  // Closes what is still adopted and calls back into this object meanwhile, so the members must
  // still be alive.
  if (context_ != nullptr) lws_context_destroy(context_);
  context_ = nullptr;
}

int WebView::Callback(lws* wsi, lws_callback_reasons reason, void* in, size_t len) {
  switch (reason) {
    case LWS_CALLBACK_RAW_RX_FILE:
    case LWS_CALLBACK_RAW_WRITEABLE_FILE:
    case LWS_CALLBACK_RAW_CLOSE_FILE: return Raw(wsi, reason);
    case LWS_CALLBACK_HTTP: return Http(wsi, static_cast<const char*>(in));
    case LWS_CALLBACK_HTTP_WRITEABLE: return ReplyNodes(wsi);
    case LWS_CALLBACK_CLOSED_HTTP:
      // The page left before its listing was ready; a pointer kept here would be used after the
      // connection is gone.
      std::erase(nodesRequests_, wsi);
      return 0;
    // Asked before the upgrade is made; a result other than 0 refuses it.
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION: return AdmitLive(wsi) ? 0 : 1;
    case LWS_CALLBACK_ESTABLISHED: Established(wsi); return 0;
    case LWS_CALLBACK_RECEIVE: return Receive(wsi, in, len);
    case LWS_CALLBACK_SERVER_WRITEABLE: return Writeable(wsi);
    case LWS_CALLBACK_CLOSED:
      // The page may have been the last to watch its node, whose link is then closed.
      if (viewers_.erase(wsi) > 0) UpdateLinks();
      return 0;
    default: return lws_callback_http_dummy(wsi, reason, nullptr, in, len);
  }
}

int WebView::Raw(lws* wsi, lws_callback_reasons reason) {
  auto* owner = static_cast<Owner*>(lws_get_opaque_user_data(wsi));
  if (owner == nullptr) return reason == LWS_CALLBACK_RAW_CLOSE_FILE ? 0 : -1;  // let go of already
  const int node = owner->node;
  // Each link's descriptor closes with it: one let go of earlier is done.
  if ((owner->role == Role::kLink && wsi != nodes_[node].linkWsi) ||
      (owner->role == Role::kQuery && wsi != nodes_[node].queryWsi)) {
    return reason == LWS_CALLBACK_RAW_CLOSE_FILE ? 0 : -1;
  }
  switch (owner->role) {
    case Role::kListener:
      if (reason == LWS_CALLBACK_RAW_RX_FILE) AcceptAll();
      return 0;
    case Role::kSignals:
      if (reason == LWS_CALLBACK_RAW_RX_FILE) stopping_ = true;
      return 0;
    case Role::kDirectory:
      if (reason == LWS_CALLBACK_RAW_RX_FILE) DirectoryChanged();
      return 0;
    case Role::kLink:
    case Role::kQuery: {
      const bool attached = owner->role == Role::kLink;
      // A reference to the node's own pointer, not a copy: when LinkRead or QueryRead resets it,
      // the test after them sees that and returns -1, which makes the loop close the descriptor.
      std::unique_ptr<DoorLink>& link = attached ? nodes_[node].link : nodes_[node].query;
      if (reason == LWS_CALLBACK_RAW_CLOSE_FILE) {
        attached ? LinkClosed(node) : QueryClosed(node);
        return 0;
      }
      if (!link) return -1;
      if (reason == LWS_CALLBACK_RAW_WRITEABLE_FILE) {
        if (!link->Write()) return -1;
        // A writable callback comes once for each request, so what the socket did not take must be
        // asked for again.
        if (link->WantsWrite()) lws_callback_on_writable(wsi);
        // Keys have just gone out, so pages held back by a full queue may be read again.
        if (attached) KeyFlow(node);
        return 0;
      }
      attached ? LinkRead(node) : QueryRead(node);
      return link ? 0 : -1;
    }
  }
  return 0;
}

void WebView::AcceptAll() {
  for (;;) {
    // Takes connections until none is waiting, which the non-blocking socket reports as an error.
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    // A page that stops reading fills this little and is soon behind:
    // then it gets the screen as it is when it reads again, not every one.
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBufferBytes, sizeof kSendBufferBytes);
    const int on = 1;
    // Screens and bells are small and wanted at once, so they do not wait to be joined with later
    // data.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    lws_adopt_socket_vhost(vhost_, fd);  // closes it when there is no room
  }
}

void WebView::DirectoryChanged() {
  char events[4096];
  // The events are only drained. Which file changed does not matter, because the loop below looks
  // at every node afresh.
  while (read(inotifyFd_, events, sizeof events) > 0) {
  }
  for (int node = 0; node < kNodes; ++node) {
    Node& state = nodes_[node];
    state.tried = false;
    state.refusal.clear();
    // With a link attached the entry stays: the link itself reports how the door ended.
    if (!SocketThere(node) && !state.link && (state.entry || state.busy)) {
      state.busy = false;
      SetEntry(node, std::nullopt);
    }
    // A node new to the wall says who it is even before a page attaches.
    if (SocketThere(node) && !state.entry && !state.link && !state.query) StartQuery(node);
  }
  UpdateLinks();
}

bool WebView::SocketThere(int node) const {
  struct stat status {};
  // lstat does not follow symbolic links, so a link put at the path counts as no socket.
  return lstat(NodeSocketPath(directoryOf_(node), node).c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

bool WebView::Wanted(int node) const {
  for (const auto& [wsi, viewer] : viewers_) {
    if (viewer.node < 0 || viewer.node == node) return true;
  }
  return false;
}

// Brings the links in line with what the pages watch, and may be called at any time: a node that
// is already right is left alone. It has to follow each change of viewers_ or of the directories.
void WebView::UpdateLinks() {
  for (int node = 0; node < kNodes; ++node) {
    Node& state = nodes_[node];
    const bool wanted = Wanted(node);
    if (wanted && !state.link && !state.tried && SocketThere(node)) OpenLink(node);
    if (!wanted && state.link) CloseLink(node);
  }
}

void WebView::OpenLink(int node) {
  Node& state = nodes_[node];
  auto link = std::make_unique<DoorLink>(node, wire::kPurposeAttach);
  std::string why;
  // True for either failure, and Adopt is tried only when Open succeeded. UpdateLinks then leaves
  // the node alone until DirectoryChanged clears the flag.
  state.tried = !link->Open(directoryOf_(node), why) || !Adopt(link->fd(), state.linkOwner, &state.linkWsi);
  if (state.tried) return;
  // From the adoption on, the loop closes the descriptor; without this the DoorLink would close it
  // a second time.
  link->Disown();
  state.link = std::move(link);
  // Open has only queued the greeting; the writable callback sends it.
  lws_callback_on_writable(state.linkWsi);
}

// Detached from outside the link's own callback: the loop closes it soon,
// and its close is no news by then.
void WebView::CloseLink(int node) {
  Node& state = nodes_[node];
  if (state.linkWsi != nullptr) {
    // Cut off before the node forgets the connection, so that its late close cannot touch a new
    // link opened for the same node in the meantime.
    lws_set_opaque_user_data(state.linkWsi, nullptr);
    lws_set_timeout(state.linkWsi, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
  }
  state.linkWsi = nullptr;
  state.link.reset();
}

void WebView::LinkRead(int node) {
  Node& state = nodes_[node];
  DoorLink& link = *state.link;
  // One read can bring several bits at once, say a last screen and the door's end. They are
  // handled in this order, each by its own test.
  const unsigned events = link.Read();
  if (events & DoorLink::kIntroduced) {
    state.busy = false;
    SetEntry(node, EntryOf(*link.status(), time(nullptr)));
  }
  if (events & DoorLink::kScreen) {
    OweScreen(node);
    ScheduleStatus(node);
  }
  if (events & DoorLink::kBell) OweEvent(node, EventJson("bell", node, "", ""), EventKind::kBell);
  // kClosed is also set with kEnded and kRefused, so it comes last in this chain; otherwise a page
  // would be told "lost" on top of the real reason.
  if (events & DoorLink::kEnded) {
    OweEvent(node, EventJson("ended", node, "code", std::to_string(link.exitCode())));
    SetEntry(node, std::nullopt);
  } else if (events & DoorLink::kRefused) {
    // Keeps UpdateLinks from connecting again to a door that has said no, until the directory
    // changes.
    state.tried = true;
    state.refusal = link.refusal();
    OweEvent(node, EventJson("refused", node, "why", JsonString(SafeTextFrom8Bit(link.refusal(), Cp437ToUtf8))));
  } else if (events & DoorLink::kClosed) {
    OweEvent(node, EventJson("lost", node, "why", JsonString(SafeTextFrom8Bit(link.closedWhy(), Cp437ToUtf8))));
    SetEntry(node, std::nullopt);
  }
  if (events & DoorLink::kClosed) {
    // The loop closes its descriptor as this callback returns.
    lws_set_opaque_user_data(state.linkWsi, nullptr);
    // Raw sees the empty link after this and returns -1, which closes the descriptor.
    state.linkWsi = nullptr;
    state.link.reset();
  }
}

void WebView::LinkClosed(int node) {
  Node& state = nodes_[node];
  // A link still here was not ended by LinkRead, as when a write to it failed, so the pages have
  // not been told yet.
  if (state.link) {
    OweEvent(node, EventJson("lost", node, "why", JsonString("node " + std::to_string(node) + " ended (connection lost)")));
    SetEntry(node, std::nullopt);
  }
  state.link.reset();
  state.linkWsi = nullptr;
}

void WebView::StartQuery(int node) {
  Node& state = nodes_[node];
  // One query a node: a listing that meets one under way waits for that one's answer.
  if (state.query) return;
  // A connection of its own, so that a door can be asked about its activity while its link stays
  // attached.
  auto query = std::make_unique<DoorLink>(node, wire::kPurposeList);
  std::string why;
  if (!query->Open(directoryOf_(node), why)) {
    // A socket nobody accepts on is a door that died: no node.
    if (!state.link && state.entry) SetEntry(node, std::nullopt);
    return;
  }
  if (!Adopt(query->fd(), state.queryOwner, &state.queryWsi)) return;
  query->Disown();
  state.query = std::move(query);
  lws_callback_on_writable(state.queryWsi);
}

void WebView::QueryRead(int node) {
  Node& state = nodes_[node];
  const unsigned events = state.query->Read();
  if (events & DoorLink::kIntroduced) {
    state.busy = false;
    // Rounding can make since 12:00:04 in one answer and 12:00:05 in the next, and SetEntry would
    // send that to every page as a change.
    NodeEntry entry = EntryOf(*state.query->status(), time(nullptr));
    // The same activity keeps the time it began, which a second's rounding
    // would otherwise move to and fro.
    if (state.entry && state.entry->status.activity == entry.status.activity) entry.since = state.entry->since;
    SetEntry(node, entry);
  } else if (events & DoorLink::kRefused) {
    state.busy = true;
    state.refusal = state.query->refusal();
    if (!state.link) SetEntry(node, std::nullopt);
    // Needed besides SetEntry, which sees no change when the node had no entry before, although
    // its refusal is news.
    OweList();
  } else if ((events & DoorLink::kClosed) && !state.link) {
    SetEntry(node, std::nullopt);
  }
  if (events & DoorLink::kClosed) {
    lws_set_opaque_user_data(state.queryWsi, nullptr);
    state.queryWsi = nullptr;
    state.query.reset();
    // This may have been the last door the listing waited for.
    if (listing_) ListingDone();
  }
}

void WebView::QueryClosed(int node) {
  Node& state = nodes_[node];
  state.query.reset();
  state.queryWsi = nullptr;
  if (listing_) ListingDone();
}

void WebView::ScheduleStatus(int node) {
  Node& state = nodes_[node];
  // A timer already running is not set again: that would push it back, and a door that draws
  // without pause would never be asked. Ten screens within 300 ms lead to one query.
  if (state.statusDue) return;
  state.statusDue = true;
  lws_sul_schedule(context_, 0, &state.statusTimer.sul, TimerCallback, kStatusDelayUs);
}

void WebView::TimerDue(Timer& timer) {
  if (timer.node >= 0) {
    nodes_[timer.node].statusDue = false;
    // The flag is cleared first, so that a screen drawn from now on schedules the next question.
    StartQuery(timer.node);
    return;
  }
  // The listing's time is up: a door still silent is busy.
  for (Node& state : nodes_) {
    if (state.query) {
      state.busy = true;
      // Let go of as in CloseLink: the late close finds no owner and cannot end a newer query of
      // the node.
      lws_set_opaque_user_data(state.queryWsi, nullptr);
      lws_set_timeout(state.queryWsi, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
      state.query.reset();
      state.queryWsi = nullptr;
    }
  }
  // No query is left at this point, so the listing ends here and the waiting requests get their
  // answer.
  ListingDone();
}

void WebView::SetEntry(int node, std::optional<NodeEntry> entry) {
  std::optional<NodeEntry>& current = nodes_[node].entry;
  // Compared as JSON, which is what the pages see: a change that does not show there sends
  // nothing. The entries are read only when both exist or neither does.
  const bool same = current.has_value() == entry.has_value() &&
                    (!entry || NodesJson({*current}) == NodesJson({*entry}));
  current = std::move(entry);
  if (!same) OweList();
}

std::string WebView::NodesJsonNow() const {
  std::vector<NodeEntry> entries;
  for (int node = 0; node < kNodes; ++node) {
    const Node& state = nodes_[node];
    // An entry wins over busy, so a node that missed the listing's deadline still shows what its
    // door last said. A node with neither is left out.
    if (state.entry) {
      entries.push_back(*state.entry);
    } else if (state.busy) {
      NodeEntry busy;
      busy.status.node = node;
      busy.status.answered = false;
      busy.status.refusal = state.refusal;
      entries.push_back(busy);
    }
  }
  return NodesJson(entries);
}

int WebView::Reply(lws* wsi, unsigned status, const char* type, std::string_view body,
                   const std::vector<std::pair<std::string, std::string>>& headers) {
  // The library wants LWS_PRE free bytes before what it sends. Headers and body then share the
  // buffer, with p moving along as each part is added.
  out_.assign(LWS_PRE + kHeaderRoom + body.size(), 0);
  unsigned char* start = out_.data() + LWS_PRE;
  unsigned char* p = start;
  unsigned char* end = out_.data() + out_.size();
  std::vector<std::pair<std::string, std::string>> all = {
      {"cache-control:", "no-store"},
      {"x-content-type-options:", "nosniff"},
      {"referrer-policy:", "no-referrer"},
      {"x-frame-options:", "DENY"},
  };
  all.insert(all.end(), headers.begin(), headers.end());
  // The body's size goes into the headers, which keeps the connection usable for a next request.
  if (lws_add_http_common_headers(wsi, status, type, body.size(), &p, end)) return -1;
  for (const auto& [name, value] : all) {
    if (lws_add_http_header_by_name(wsi, reinterpret_cast<const unsigned char*>(name.c_str()),
                                    reinterpret_cast<const unsigned char*>(value.data()),
                                    static_cast<int>(value.size()), &p, end)) {
      return -1;
    }
  }
  if (lws_finalize_write_http_header(wsi, start, &p, end)) return -1;
  if (!body.empty()) {
    std::memcpy(p, body.data(), body.size());
    if (lws_write(wsi, p, body.size(), LWS_WRITE_HTTP_FINAL) != static_cast<int>(body.size())) return -1;
  }
  // A result other than 0 asks for the connection to be closed; otherwise it stays open for the
  // next request.
  return lws_http_transaction_completed(wsi) ? -1 : 0;
}

int WebView::Http(lws* wsi, const char* path) {
  WebRequest request;
  request.path = path != nullptr ? path : "";
  request.token = TokenArgument(wsi);
  request.cookies = Header(wsi, WSI_TOKEN_HTTP_COOKIE);
  // Only a GET fills this header, so its absence means another method.
  if (lws_hdr_total_length(wsi, WSI_TOKEN_GET_URI) <= 0) {
    return Reply(wsi, HTTP_STATUS_METHOD_NOT_ALLOWED, "text/plain; charset=utf-8", "405 only GET is served\n",
                 {{"allow:", "GET"}});
  }
  switch (AdmitRequest(request, token_, cookieName_)) {
    case Admission::kTakeToken:
      // The token leaves the address bar and the history at once.
      return Reply(wsi, HTTP_STATUS_SEE_OTHER, "text/plain; charset=utf-8", "",
                   {{"location:", request.path}, {"set-cookie:", TokenCookie(cookieName_, token_)}});
    case Admission::kAdmit: break;
    // Here that is a missing or wrong token: upgrade is false for a plain request, so AdmitRequest
    // does not check its origin.
    default:
      return Reply(wsi, HTTP_STATUS_UNAUTHORIZED, "text/plain; charset=utf-8",
                   "401 Unauthorized: open the address with the token that quillbrook-monitor --web printed\n");
  }
  static const std::vector<std::pair<std::string, std::string>> kPagePolicy = {
      {"content-security-policy:",
       "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; img-src 'self'; "
       "base-uri 'none'; form-action 'none'; frame-ancestors 'none'"}};
  const WebRoute route = RouteOf(request.path, RequestKind::kHttp);
  switch (route.target) {
    case WebTarget::kWall:
    case WebTarget::kNodePage: return Reply(wsi, HTTP_STATUS_OK, "text/html; charset=utf-8", kPageHtml, kPagePolicy);
    case WebTarget::kScript: return Reply(wsi, HTTP_STATUS_OK, "text/javascript; charset=utf-8", script_);
    case WebTarget::kStyle: return Reply(wsi, HTTP_STATUS_OK, "text/css; charset=utf-8", kPageStyle);
    case WebTarget::kNodesJson:
      // Asked afresh of every door, answered when all have said or the time is up.
      nodesRequests_.push_back(wsi);
      // Requests that come during a listing join it and are answered along with the first.
      if (!listing_) {
        listing_ = true;
        for (int node = 0; node < kNodes; ++node) {
          nodes_[node].busy = false;
          if (SocketThere(node)) StartQuery(node);
        }
        lws_sul_schedule(context_, 0, &listingTimer_.sul, TimerCallback, kListingUs);
        // Ends the listing at once when no door could be asked, as nothing else would before the
        // deadline. With a query under way it returns without effect.
        ListingDone();
      }
      // No reply yet: the connection waits in nodesRequests_ until ListingDone asks for its
      // writable callback.
      return 0;
    default: return Reply(wsi, HTTP_STATUS_NOT_FOUND, "text/plain; charset=utf-8", "404 Not Found\n");
  }
}

void WebView::ListingDone() {
  for (const Node& state : nodes_) {
    if (state.query) return;
  }
  // Cleared before the callbacks are asked for, because ReplyNodes does nothing while a listing
  // runs.
  listing_ = false;
  lws_sul_cancel(&listingTimer_.sul);
  for (lws* wsi : nodesRequests_) lws_callback_on_writable(wsi);
}

int WebView::ReplyNodes(lws* wsi) {
  if (std::find(nodesRequests_.begin(), nodesRequests_.end(), wsi) == nodesRequests_.end() || listing_) return 0;
  // Taken out before the reply, which may free the connection for another request.
  std::erase(nodesRequests_, wsi);
  return Reply(wsi, HTTP_STATUS_OK, "application/json", NodesJsonNow() + "\n");
}

bool WebView::AdmitLive(lws* wsi) {
  WebRequest request;
  request.path = Header(wsi, WSI_TOKEN_GET_URI);
  request.token = TokenArgument(wsi);
  request.cookies = Header(wsi, WSI_TOKEN_HTTP_COOKIE);
  request.origin = Header(wsi, WSI_TOKEN_ORIGIN);
  request.host = Header(wsi, WSI_TOKEN_HOST);
  // Makes AdmitRequest demand the page's own origin and refuse a token in the address.
  request.upgrade = true;
  const Admission admission = AdmitRequest(request, token_, cookieName_);
  const WebRoute route = RouteOf(request.path, RequestKind::kWebSocket);
  if (admission == Admission::kAdmit && route.target != WebTarget::kNotFound && viewers_.size() < kMaxViewers) {
    return true;
  }
  // Admission is judged before the path, so a caller without the token gets 401 and does not learn
  // which paths exist. 503 is left for a page that is admitted but finds all places taken.
  const unsigned status = admission == Admission::kForeignOrigin ? HTTP_STATUS_FORBIDDEN
                          : admission != Admission::kAdmit       ? HTTP_STATUS_UNAUTHORIZED
                          : route.target == WebTarget::kNotFound ? HTTP_STATUS_NOT_FOUND
                                                                 : HTTP_STATUS_SERVICE_UNAVAILABLE;
  lws_return_http_status(wsi, status, nullptr);
  return false;
}

void WebView::Established(lws* wsi) {
  // Creates the viewer, with the listing owed from the start.
  Viewer& viewer = viewers_[wsi];
  viewer.node = RouteOf(Header(wsi, WSI_TOKEN_GET_URI), RequestKind::kWebSocket).node;
  for (int node = 0; node < kNodes; ++node) {
    // Screens already kept by a link are owed at once. A link that UpdateLinks opens below brings
    // its first screen later, through OweScreen.
    viewer.owedScreen[node] = (viewer.node < 0 || viewer.node == node) && nodes_[node].link &&
                              nodes_[node].link->HasScreen();
  }
  UpdateLinks();
  // A node the wall shows at once, before its door has said who it is.
  for (int node = 0; node < kNodes; ++node) {
    if (Wanted(node) && !nodes_[node].entry && SocketThere(node) && !nodes_[node].query) StartQuery(node);
  }
  Owe(wsi, viewer);
}

int WebView::Receive(lws* wsi, const void* in, size_t len) {
  auto found = viewers_.find(wsi);
  if (found == viewers_.end()) return -1;
  Viewer& viewer = found->second;
  // Counts the fragments held so far, so splitting a message does not get round the limit: 200
  // bytes held and 57 more make 257, over 256, and the page is closed.
  if (viewer.incoming.size() + len > kMaxPageMessage) {
    static const char kWhy[] = "message too large";
    lws_close_reason(wsi, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE,
                     reinterpret_cast<unsigned char*>(const_cast<char*>(kWhy)), sizeof kWhy - 1);
    return -1;
  }
  viewer.incoming.append(static_cast<const char*>(in), len);
  // Complete only when this is the last fragment and none of its bytes are still to come; either
  // alone could cut a key's sequence in two.
  if (!lws_is_final_fragment(wsi) || lws_remaining_packet_payload(wsi) > 0) return 0;
  std::string message = std::move(viewer.incoming);
  viewer.incoming.clear();
  // Keys, "k" and their bytes, and only on a node's own page.
  if (message.empty() || message[0] != 'k' || viewer.node < 0) {
    static const char kWhy[] = "a page sends keys of its node alone";
    lws_close_reason(wsi, LWS_CLOSE_STATUS_POLICY_VIOLATION,
                     reinterpret_cast<unsigned char*>(const_cast<char*>(kWhy)), sizeof kWhy - 1);
    return -1;
  }
  Node& state = nodes_[viewer.node];
  if (!state.link) return 0;  // the door has gone: its keys go nowhere
  // Keys that find the link's queue full are not queued; KeyFlow below then stops the page's
  // further messages.
  for (const std::string& key : KeysFromPage(std::string_view(message).substr(1))) state.link->QueueKey(key);
  lws_callback_on_writable(state.linkWsi);
  KeyFlow(viewer.node);
  return 0;
}

// A page types no faster than its door takes the keys: past the bound its
// messages wait in its socket.
void WebView::KeyFlow(int node) {
  // Holds for every page on this node's view. Pages on the wall have node -1 and are untouched, as
  // they send no keys.
  const bool full = nodes_[node].link && nodes_[node].link->KeysFull();
  for (auto& [wsi, viewer] : viewers_) {
    if (viewer.node == node) lws_rx_flow_control(wsi, full ? 0 : 1);
  }
}

void WebView::Owe(lws* wsi, Viewer& viewer) {
  // The stall time runs from the first request. Setting it anew for each screen would let a page
  // that reads nothing live on for as long as its door draws.
  if (viewer.waiting) return;
  bool owed = viewer.owedList || !viewer.events.empty();
  for (bool screen : viewer.owedScreen) owed = owed || screen;
  if (!owed) return;
  // Cleared only by Writeable, so at most one writable request is open for each page.
  viewer.waiting = true;
  lws_set_timeout(wsi, PENDING_TIMEOUT_USER_OK, kStallSeconds);
  lws_callback_on_writable(wsi);
}

void WebView::OweList() {
  for (auto& [wsi, viewer] : viewers_) {
    viewer.owedList = true;
    Owe(wsi, viewer);
  }
}

void WebView::OweScreen(int node) {
  for (auto& [wsi, viewer] : viewers_) {
    if (viewer.node >= 0 && viewer.node != node) continue;
    viewer.owedScreen[node] = true;
    Owe(wsi, viewer);
  }
}

void WebView::OweEvent(int node, std::string json, EventKind kind) {
  for (auto& [wsi, viewer] : viewers_) {
    if (viewer.node >= 0 && viewer.node != node) continue;
    // The bound looks at all waiting events but drops bells alone; an end or a loss is still
    // queued.
    if (kind == EventKind::kBell && viewer.events.size() >= kMaxQueuedBells) continue;
    viewer.events.push_back(json);
    Owe(wsi, viewer);
  }
}

// One message a time, as the page's socket takes it: screens first (as
// they are now, however many changes it missed), then what happened, then
// the listing.
int WebView::Writeable(lws* wsi) {
  auto found = viewers_.find(wsi);
  if (found == viewers_.end()) return 0;
  Viewer& viewer = found->second;
  viewer.waiting = false;
  // The page took data in time, so the stall timeout is lifted; Owe sets it again at the end if
  // more is owed.
  lws_set_timeout(wsi, NO_PENDING_TIMEOUT, 0);
  std::string message;
  lws_write_protocol kind = LWS_WRITE_TEXT;
  for (int step = 0; step < kNodes && message.empty(); ++step) {
    // Starts after the node sent last, so that one busy door cannot crowd out the others on the
    // wall: after node 3 the order is 4 to 9, then 0 to 3.
    const int node = (viewer.nextScreen + step) % kNodes;
    if (!viewer.owedScreen[node]) continue;
    // Cleared before the link is looked at, so a screen owed by a door that has gone is dropped
    // and does not keep the page waiting.
    viewer.owedScreen[node] = false;
    viewer.nextScreen = (node + 1) % kNodes;
    if (!nodes_[node].link || !nodes_[node].link->HasScreen()) continue;
    // A binary message: "S", one byte with the node's number (not a digit), then the screen's
    // payload as the door sent it. Events and the listing go as text, which is how a page can tell
    // them apart.
    message = "S";
    message += static_cast<char>(node);
    message += nodes_[node].link->screen();
    kind = LWS_WRITE_BINARY;
  }
  if (message.empty() && !viewer.events.empty()) {
    message = std::move(viewer.events.front());
    viewer.events.pop_front();
  }
  if (message.empty() && viewer.owedList) {
    viewer.owedList = false;
    message = "{\"t\":\"nodes\",\"nodes\":" + NodesJsonNow() + "}";
  }
  if (!message.empty()) {
    out_.assign(LWS_PRE + message.size(), 0);
    std::memcpy(out_.data() + LWS_PRE, message.data(), message.size());
    if (lws_write(wsi, out_.data() + LWS_PRE, message.size(), kind) < static_cast<int>(message.size())) return -1;
  }
  // One message was sent at most; if more is owed, this asks for the next turn.
  Owe(wsi, viewer);
  return 0;
}

}  // namespace

// Returns 1 when the view cannot be started and 0 after an end signal. The socket is bound before
// the view is made, because the cookie's name and the printed address need the real port, which
// for port 0 is known only then.
int RunWebView(const std::vector<std::string>& directories, std::function<std::string(int node)> directoryOf,
               const WebAddress& address, const Environment& environment) {
  const std::string token = NewAccessToken();
  if (token.empty()) {
    std::fprintf(stderr, "quillbrook-monitor: the system gives no random bytes for the access token\n");
    return 1;
  }
  WebListener listener = ListenOnWebAddress(address);
  if (listener.fd < 0) {
    std::fprintf(stderr, "quillbrook-monitor: %s\n", listener.why.c_str());
    return 1;
  }
  WebAddress bound = address;
  bound.port = listener.port;
  WebView view(directories, std::move(directoryOf), token, listener.port);
  std::string why;
  if (!view.Start(listener.fd, why, environment.IsSet("QBDEBUG"))) {
    std::fprintf(stderr, "quillbrook-monitor: %s\n", why.c_str());
    // A start that failed half way may have left a context with adopted descriptors; this closes
    // them.
    view.Stop();
    return 1;
  }
  if (!address.loopback) {
    std::fprintf(stderr,
                 "quillbrook-monitor: warning: the web view on %s is reachable from the network; whoever has "
                 "its address with the token watches and steers the nodes, and nothing is encrypted "
                 "(put a TLS proxy in front: man quillbrook-monitor)\n",
                 HostAndPort(bound).c_str());
  }
  std::printf("http://%s/?token=%s\n", HostAndPort(bound).c_str(), token.c_str());
  // Into a pipe the line would otherwise stay in the buffer while Run goes on, and whoever waits
  // for the address would not see it.
  std::fflush(stdout);
  view.Run();
  view.Stop();
  return 0;
}

}  // namespace quillbrook
