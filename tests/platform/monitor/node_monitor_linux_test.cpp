#include "platform/monitor/node_monitor_linux.h"

#include <dirent.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/monitor/monitor_directory.h"
#include "support/fake_error_output.h"
#include "support/monitor_peer.h"
#include "support/served_node.h"

namespace quillbrook {
namespace {

using monitor_test::MonitorPeer;
namespace wire = monitor_wire;

// The count includes the entries . and .. and the descriptor that opendir itself holds, so it is
// of use just for comparing two calls.
int OpenDescriptors() {
  int count = 0;
  DIR* fds = opendir("/proc/self/fd");
  while (readdir(fds) != nullptr) ++count;
  closedir(fds);
  return count;
}

// ServedNode supplies the door's side: the monitor, its screen, clock, environment and directory.
// The fixture adds helpers that keep that door running while a peer waits.
class NodeMonitorTest : public ::testing::Test, public monitor_test::ServedNode {
 protected:
  NodeMonitorTest() {
    monitor.SetNoticeSink([this](std::string_view line) { notices.emplace_back(line); });
  }
  // KeyWaiting is used for its side effect: it accepts peers, reads what they sent and writes what
  // is queued for them. The answer is dropped, but keys it finds stay queued.
  std::function<void()> Serve() {
    return [this] { monitor.KeyWaiting(); };
  }
  std::string Shown(const wire::Message& message, int row) {
    std::optional<wire::ScreenImage> image = wire::DecodeScreen(message.payload);
    if (!image) return "(no screen)";
    std::string text;
    for (int column = 0; column < TextScreen::kColumns; ++column) {
      // Rows count from 1 and cells lie row after row, so row 2 of an 80-column screen starts at
      // cell 80.
      text += static_cast<char>(image->cells[(row - 1) * TextScreen::kColumns + column].character);
    }
    // On a blank row nothing is found and npos + 1 wraps to 0, which gives an empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // Another door's Listen while this node's door serves its socket, as it
  // would in its own process.
  std::string ListenBeside(LinuxNodeMonitor& other, int node) {
    // Atomic because this thread sets it while the door's thread reads it. Until the join, the
    // monitor member must be left to that other thread.
    std::atomic<bool> done = false;
    std::thread door([&] {
      while (!done) {
        monitor.KeyWaiting();
        usleep(1000);
      }
    });
    std::string line = other.Listen(node);
    done = true;
    door.join();
    return line;
  }
  std::vector<std::string> notices;
};

TEST_F(NodeMonitorTest, ListensOnAPrivateSocketThatGoesAtTheEnd) {
  ASSERT_EQ(monitor.Listen(1), "");
  struct stat made {};
  ASSERT_EQ(lstat(SocketPath().c_str(), &made), 0);
  EXPECT_TRUE(S_ISSOCK(made.st_mode));
  EXPECT_EQ(made.st_mode & 0777, 0600u);
  ASSERT_EQ(lstat(directory.c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0700u);
  monitor.End(0);
  EXPECT_NE(lstat(SocketPath().c_str(), &made), 0);
}

TEST_F(NodeMonitorTest, StaleSocketReplacedLiveOneKept) {
  // A door that died left its socket behind: nobody accepts there.
  ASSERT_EQ(PrepareMonitorDirectory(directory), "");
  {
    // Bound but never put to listening, then closed: closing does not remove the socket's name
    // from the directory, so connecting to it is refused, as after a crash.
    const int dead = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", SocketPath().c_str());
    ASSERT_EQ(bind(dead, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(dead);
  }
  ASSERT_EQ(monitor.Listen(1), "");
  {
    LinuxNodeMonitor second(environment, clock);
    // The holder has to answer while the second door asks, hence the helper thread. The plain file
    // for node 2 has nobody behind it, so a direct Listen will do.
    EXPECT_NE(ListenBeside(second, 1).find("No node monitor: node 1 is held by"), std::string::npos);
    scratch.Write("watch/node2", "not a socket");
    EXPECT_NE(second.Listen(2).find("is in the way"), std::string::npos);
  }
  // The second door's end left the first door's socket alone.
  MonitorPeer peer(SocketPath());
  ASSERT_TRUE(peer.Connected());
  peer.Greet(wire::kPurposeList);
  EXPECT_TRUE(peer.WaitFor(wire::kStatus, Serve()));
}

// A monitor that sees the node's socket appear (the web view watches the
// directory) connects at once: the socket must accept from the moment it is
// there, or the starting door is taken for one that died. The watcher
// shares the door's processor at a real-time priority, so that the name's
// creation hands it the processor before the door's next step.
TEST_F(NodeMonitorTest, TheSocketAcceptsFromTheMomentItIsThere) {
  ASSERT_EQ(PrepareMonitorDirectory(directory), "");
  const int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(inotify_add_watch(watch, directory.c_str(), IN_CREATE), 0);
  const int stop = eventfd(0, EFD_CLOEXEC);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  constexpr int kRounds = 20;
  std::atomic<int> tried = 0, refused = 0;
  std::atomic<bool> ahead = false;  // the watcher runs before the door where it is let
  std::thread watcher([&] {
    pthread_setaffinity_np(pthread_self(), sizeof one, &one);
    const sched_param first{.sched_priority = 1};
    ahead = pthread_setschedparam(pthread_self(), SCHED_FIFO, &first) == 0;
    alignas(inotify_event) char events[4096];
    for (;;) {
      pollfd ready[2] = {{watch, POLLIN, 0}, {stop, POLLIN, 0}};
      if (poll(ready, 2, -1) <= 0 || ready[1].revents != 0) return;
      const ssize_t count = read(watch, events, sizeof events);
      for (ssize_t at = 0; at < count;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->len == 0 || std::string(event->name) != "node1") continue;
        const int fd = ConnectToSocketPath(SocketPath(), SocketWaits::kNonBlocking);
        if (fd >= 0) close(fd);
        if (fd < 0) ++refused;
        ++tried;
      }
    }
  });
  std::thread doors([&] {
    pthread_setaffinity_np(pthread_self(), sizeof one, &one);
    for (int round = 0; round < kRounds; ++round) {
      LinuxNodeMonitor door(environment, clock);
      EXPECT_EQ(door.Listen(1), "");
      for (int wait = 0; wait < 5000 && tried <= round; ++wait) usleep(1000);
      if (round > 0) continue;
      // Nothing else is left in the directory.
      std::vector<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename());
      }
      EXPECT_EQ(names, std::vector<std::string>{"node1"});
    }
  });
  doors.join();
  const uint64_t wake = 1;
  (void)!write(stop, &wake, sizeof wake);
  watcher.join();
  close(watch);
  close(stop);
  EXPECT_EQ(tried, kRounds);
  EXPECT_EQ(refused, 0) << (ahead ? "" : "(without a real-time watcher)");
}

TEST_F(NodeMonitorTest, AttachedMonitorWatchesTypesAndHearsTheEnd) {
  ASSERT_EQ(monitor.Listen(1), "");
  // Printed before anyone is attached: a new monitor must be sent the screen as it stands, not
  // just later changes.
  Print("first line\r\n");
  MonitorPeer peer(SocketPath());
  peer.Greet(wire::kPurposeAttach);
  ASSERT_TRUE(peer.WaitFor(wire::kScreen, Serve()));
  EXPECT_EQ(peer.greeting.version, wire::kVersion);
  EXPECT_EQ(peer.greeting.detail, '1');
  EXPECT_EQ(Shown(*peer.Last(wire::kScreen), 1), "first line");

  Print("second line");
  ASSERT_TRUE(peer.WaitFor(wire::kScreen, Serve()));
  EXPECT_EQ(Shown(*peer.Last(wire::kScreen), 2), "second line");

  peer.SendKey("a");
  peer.SendKey(std::string("\0\x48", 2));  // Up
  peer.SendKey("b");
  std::vector<uint8_t> reads;
  // Keys cross a stream socket and may turn up over several rounds, so the loop polls up to 200
  // times and stops at the four reads expected.
  for (int round = 0; round < 200 && reads.size() < 4; ++round) {
    while (monitor.KeyWaiting()) reads.push_back(monitor.ReadKey());
    if (reads.size() < 4) usleep(1000);
  }
  EXPECT_EQ(reads, (std::vector<uint8_t>{'a', 0, 0x48, 'b'}));

  monitor.Ring();
  EXPECT_TRUE(peer.WaitFor(wire::kBell, Serve()));
  monitor.End(99);
  // The door is not served any more, so End itself must have sent the message. Exit code 99 is the
  // byte 63h.
  ASSERT_TRUE(peer.WaitFor(wire::kEnded, [] {}));
  EXPECT_EQ(peer.Last(wire::kEnded)->payload, "\x63");
  // No screen is expected; the wait is made to reach the end of the stream, because closedByDoor
  // is set when a read finds it.
  EXPECT_FALSE(peer.WaitFor(wire::kScreen, [] {}, 20));
  EXPECT_TRUE(peer.closedByDoor);
}

// A monitor that connects and greets just before the door ends, with no
// wait of the door's between, still hears the end.
TEST_F(NodeMonitorTest, AMonitorThatGreetsAsTheDoorEndsHearsTheEnd) {
  ASSERT_EQ(monitor.Listen(1), "");
  MonitorPeer peer(SocketPath());
  peer.Greet(wire::kPurposeAttach);
  // No KeyWaiting ran since the connect, so End has to accept the peer and read its greeting
  // before it can say goodbye.
  monitor.End(0);
  ASSERT_TRUE(peer.WaitFor(wire::kEnded, [] {}));
  EXPECT_EQ(peer.Last(wire::kEnded)->payload, std::string(1, '\0'));
  EXPECT_FALSE(peer.WaitFor(wire::kBell, [] {}, 20));  // nothing more: the door has closed
  EXPECT_TRUE(peer.closedByDoor);
}

// Two monitors on one node: each follows the screen, each one's keys reach
// the door whole, and the end reaches both.
TEST_F(NodeMonitorTest, TwoMonitorsWatchAndTypeAtOnce) {
  ASSERT_EQ(monitor.Listen(1), "");
  MonitorPeer first(SocketPath()), second(SocketPath());
  for (MonitorPeer* peer : {&first, &second}) {
    peer->Greet(wire::kPurposeAttach);
    ASSERT_TRUE(peer->WaitFor(wire::kScreen, Serve()));
  }
  Print("for both");
  // Each peer waits in turn while the door serves both; the second one's screen stays in its
  // socket until it is read.
  for (MonitorPeer* peer : {&first, &second}) {
    ASSERT_TRUE(peer->WaitFor(wire::kScreen, Serve()));
    EXPECT_EQ(Shown(*peer->Last(wire::kScreen), 1), "for both");
  }
  first.SendKey("a");
  second.SendKey(std::string("\0\x50", 2));  // Down
  std::vector<uint8_t> reads;
  for (int round = 0; round < 200 && reads.size() < 3; ++round) {
    while (monitor.KeyWaiting()) reads.push_back(monitor.ReadKey());
    if (reads.size() < 3) usleep(1000);
  }
  // Each key whole; which monitor's comes first is the socket's order.
  const bool firstThenSecond = reads == std::vector<uint8_t>{'a', 0, 0x50};
  const bool secondThenFirst = reads == std::vector<uint8_t>{0, 0x50, 'a'};
  // Either order is fine, but 0 and 0x50 must stay together: a, 0, 0x50 or 0, 0x50, a.
  EXPECT_TRUE(firstThenSecond || secondThenFirst);
  monitor.End(0);
  for (MonitorPeer* peer : {&first, &second}) {
    ASSERT_TRUE(peer->WaitFor(wire::kEnded, [] {}));
    EXPECT_EQ(peer->Last(wire::kEnded)->payload, std::string(1, '\0'));
  }
}

TEST_F(NodeMonitorTest, ListingGetsTheStatusAndIsClosed) {
  ASSERT_EQ(monitor.Listen(1), "");
  MonitorPeer peer(SocketPath());
  peer.Greet(wire::kPurposeList);
  ASSERT_TRUE(peer.WaitFor(wire::kIdentity, Serve()));  // the status comes before it
  ASSERT_NE(peer.Last(wire::kStatus), nullptr);
  std::optional<wire::NodeStatus> status = wire::DecodeStatus(peer.Last(wire::kStatus)->payload);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->node, 1);  // the door's node, whatever the source says
  EXPECT_EQ(status->caller, "ANNA CALLER");
  EXPECT_EQ(status->minutesLeft, 42);
  ASSERT_TRUE(wire::DecodeIdentity(peer.Last(wire::kIdentity)->payload, *status));
  EXPECT_EQ(status->board, "Anna's Board");
  EXPECT_EQ(status->home, "/srv/anna-bbs");
  // A listing peer is never sent a screen, so this wait runs into the close that the next check
  // needs.
  EXPECT_FALSE(peer.WaitFor(wire::kScreen, Serve(), 20));
  EXPECT_TRUE(peer.closedByDoor);
}

// The door greets in the monitor's version: one of version 1 gets what it
// always got, one of version 2 hears first who the door is.
TEST_F(NodeMonitorTest, EachMonitorIsAnsweredInItsOwnVersion) {
  ASSERT_EQ(monitor.Listen(1), "");
  struct Case {
    uint8_t version;
    char purpose;
    std::vector<uint8_t> types;  // the messages up to the first screen or the end
  };
  const Case cases[] = {
      {1, wire::kPurposeList, {wire::kStatus}},
      {1, wire::kPurposeAttach, {wire::kScreen}},
      {2, wire::kPurposeList, {wire::kStatus, wire::kIdentity}},
      {2, wire::kPurposeAttach, {wire::kStatus, wire::kIdentity, wire::kScreen}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + c.purpose);
    MonitorPeer peer(SocketPath());
    peer.Greet(c.purpose, c.version);
    // The result is ignored on purpose: a listing ends with the door closing and gives false, an
    // attach ends with its first screen.
    peer.WaitFor(wire::kScreen, Serve(), 50);
    EXPECT_EQ(peer.greeting.version, c.version);
    std::vector<uint8_t> types;
    for (const wire::Message& message : peer.messages) types.push_back(message.type);
    EXPECT_EQ(types, c.types);
  }
}

// Peers that connect and never greet take no monitor's place: the listing
// and an attaching monitor are served past any number of them, the oldest
// go past their own limit, and each goes once its 2 seconds are up.
TEST_F(NodeMonitorTest, SilentPeersHoldNoPlaceAndGoAfterTwoSeconds) {
  ASSERT_EQ(monitor.Listen(1), "");
  std::vector<std::unique_ptr<MonitorPeer>> silent;
  // Served after each connect so that peers are accepted one by one and their age is known; the
  // last four each push out the oldest.
  for (size_t i = 0; i < LinuxNodeMonitor::kMaxWaitingPeers + 4; ++i) {
    silent.push_back(std::make_unique<MonitorPeer>(SocketPath()));
    monitor.KeyWaiting();
  }
  EXPECT_EQ(monitor.PeerCount(), LinuxNodeMonitor::kMaxWaitingPeers);
  // No message has type 0, so the wait can end just by the close or by running out of rounds.
  EXPECT_FALSE(silent.front()->WaitFor(0, Serve(), 5));
  EXPECT_TRUE(silent.front()->closedByDoor);  // the oldest made room

  MonitorPeer listing(SocketPath());
  listing.Greet(wire::kPurposeList);
  EXPECT_TRUE(listing.WaitFor(wire::kStatus, Serve()));
  MonitorPeer watcher(SocketPath());
  watcher.Greet(wire::kPurposeAttach);
  ASSERT_TRUE(watcher.WaitFor(wire::kScreen, Serve()));

  const size_t waiting = monitor.PeerCount();
  // More than one peer must be left here, or the fall to 1 below would prove nothing.
  ASSERT_GT(waiting, 1u);
  // One second is within the limit, so nobody goes yet. The kGreetingTicks added next take the
  // silent peers past it, while the watcher has greeted and stays.
  clock.AdvanceSeconds(1);
  monitor.KeyWaiting();
  EXPECT_EQ(monitor.PeerCount(), waiting);
  clock.AdvanceTicks(LinuxNodeMonitor::kGreetingTicks);
  monitor.KeyWaiting();
  EXPECT_EQ(monitor.PeerCount(), 1u);
  EXPECT_FALSE(silent.back()->WaitFor(0, [] {}, 5));
  EXPECT_TRUE(silent.back()->closedByDoor);
  Print("still watched");
  ASSERT_TRUE(watcher.WaitFor(wire::kScreen, Serve()));
  EXPECT_EQ(Shown(*watcher.Last(wire::kScreen), 1), "still watched");
}

// The door hears when a monitor comes and goes; what it draws then (its
// status bar naming the node) reaches the monitors at once.
TEST_F(NodeMonitorTest, TheDoorIsToldOfEveryMonitorThatComesOrGoes) {
  ASSERT_EQ(monitor.Listen(1), "");
  monitor.ShowScreen(screen);
  std::vector<size_t> told;
  // The sink runs inside the door's own calls, and AttachedCount already includes the change by
  // then. What it draws on the screen must reach the peers without another ShowScreen from the
  // test.
  monitor.SetWatchersSink([&] {
    told.push_back(monitor.AttachedCount());
    screen.MoveTo(1, 1);
    for (char c : "watched by " + std::to_string(monitor.AttachedCount())) screen.WriteByte(static_cast<uint8_t>(c));
  });
  MonitorPeer listing(SocketPath());
  listing.Greet(wire::kPurposeList);
  ASSERT_TRUE(listing.WaitFor(wire::kIdentity, Serve()));
  MonitorPeer first(SocketPath());
  first.Greet(wire::kPurposeAttach);
  ASSERT_TRUE(first.WaitFor(wire::kScreen, Serve()));
  EXPECT_EQ(Shown(*first.Last(wire::kScreen), 1), "watched by 1");
  {
    MonitorPeer second(SocketPath());
    second.Greet(wire::kPurposeAttach);
    ASSERT_TRUE(second.WaitFor(wire::kScreen, Serve()));
    // The first monitor hears of the second too, since the drawn count changed for both.
    ASSERT_TRUE(first.WaitFor(wire::kScreen, Serve()));
    EXPECT_EQ(Shown(*first.Last(wire::kScreen), 1), "watched by 2");
  }
  // The second peer closed at the end of its block; the door finds out when it next serves its
  // sockets.
  for (int round = 0; round < 200 && monitor.AttachedCount() > 1; ++round) monitor.KeyWaiting();
  ASSERT_TRUE(first.WaitFor(wire::kScreen, Serve()));
  EXPECT_EQ(Shown(*first.Last(wire::kScreen), 1), "watched by 1");
  EXPECT_EQ(told, (std::vector<size_t>{1, 2, 1}));  // the listing was no watcher
}

// A node's socket held by a live door: the holder is asked who it is, and
// the line names its home and the monitor directory.
TEST_F(NodeMonitorTest, ADoorOnAHeldNodeSaysWhoHoldsIt) {
  ASSERT_EQ(monitor.Listen(1), "");
  struct Case {
    const char* name;
    std::string ourHome;
    bool holderServed;
    std::string says;
  };
  const Case cases[] = {
      {"another BBS", "/srv/bert-bbs", true,
       "node 1 is held by a door of another BBS home, /srv/anna-bbs, in the monitor directory " + directory +
           "; give each BBS its own QUILLBROOK_MONITOR_DIR"},
      {"a second call", "/srv/anna-bbs", true,
       "node 1 is held by another door of this BBS home, /srv/anna-bbs, in the monitor directory " +
           directory + " (QUILLBROOK_MONITOR_DIR): a second call on one node"},
      {"a holder that does not answer", "/srv/bert-bbs", false,
       "node 1 is held by another door, which does not say its BBS home, in the monitor directory " +
           directory + "; give each BBS its own QUILLBROOK_MONITOR_DIR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string line;
    {
      LinuxNodeMonitor second(environment, clock);
      second.SetStatusSource([&] {
        wire::NodeStatus ours;
        ours.home = c.ourHome;
        return ours;
      });
      line = c.holderServed ? ListenBeside(second, 1) : second.Listen(1);
      EXPECT_EQ(second.PollDescriptor(), -1);
    }
    EXPECT_EQ(line, "No node monitor: " + c.says);
  }
  // The holder goes on serving its own socket.
  MonitorPeer peer(SocketPath());
  peer.Greet(wire::kPurposeList);
  EXPECT_TRUE(peer.WaitFor(wire::kStatus, Serve()));
}

TEST_F(NodeMonitorTest, BadPeersAreClosedAndOnlyThey) {
  ASSERT_EQ(monitor.Listen(1), "");
  Print("watching");
  MonitorPeer good(SocketPath());
  good.Greet(wire::kPurposeAttach);
  ASSERT_TRUE(good.WaitFor(wire::kScreen, Serve()));

  struct Case {
    const char* name;
    std::function<void(MonitorPeer&)> act;
    const char* refusal;  // the text it is told, or none
  };
  // A peer that greets correctly in form but asks for something unknown is told why; one that
  // breaks the framing is closed without a word. The zero key is refused because 0 alone is just
  // the first half of an extended key.
  const Case cases[] = {
      {"a version not yet made", [](MonitorPeer& p) { p.Greet(wire::kPurposeAttach, 9); }, "versions 1 to 2, not 9"},
      {"a version before any", [](MonitorPeer& p) { p.Greet(wire::kPurposeList, 0); }, "versions 1 to 2, not 0"},
      {"unknown purpose", [](MonitorPeer& p) { p.Greet('X'); }, "unknown request"},
      {"not our protocol", [](MonitorPeer& p) { p.Send("GET / HTTP/1.0\r\n\r\n"); }, nullptr},
      {"a key of three reads", [](MonitorPeer& p) { p.Greet('A'); p.SendKey("abc"); }, nullptr},
      {"a zero key", [](MonitorPeer& p) { p.Greet('A'); p.SendKey(std::string(1, '\0')); }, nullptr},
      {"a screen sent to the door", [](MonitorPeer& p) { p.Greet('A'); p.Send(std::string("S\x01\x00x", 4)); }, nullptr},
      {"an oversized message", [](MonitorPeer& p) { p.Greet('A'); p.Send("K\xff\xff"); }, nullptr},
      {"a key before the greeting", [](MonitorPeer& p) { p.SendKey("a"); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MonitorPeer bad(SocketPath());
    c.act(bad);
    bad.WaitFor(0, Serve(), 50);  // to the end: no message is of type 0
    EXPECT_TRUE(bad.closedByDoor);
    if (c.refusal != nullptr) {
      ASSERT_NE(bad.Last(wire::kRefused), nullptr);
      EXPECT_NE(bad.Last(wire::kRefused)->payload.find(c.refusal), std::string::npos);
    }
    // Nothing a bad peer sent may surface as a key.
    EXPECT_FALSE(monitor.KeyWaiting());
  }
  Print("\r\nstill watched");
  ASSERT_TRUE(good.WaitFor(wire::kScreen, Serve()));
  EXPECT_EQ(Shown(*good.Last(wire::kScreen), 2), "still watched");
  // The good monitor alone is left, still attached after nine bad neighbours.
  EXPECT_EQ(monitor.PeerCount(), 1u);
}

TEST_F(NodeMonitorTest, SlowMonitorGetsTheLatestScreenAndIsDroppedAfterTenSeconds) {
  ASSERT_EQ(monitor.Listen(1), "");
  MonitorPeer slow(SocketPath());
  slow.Greet(wire::kPurposeAttach);
  monitor.KeyWaiting();
  // Three bytes of framing, the screen header, and 25 rows of 80 cells at 2 bytes each, which is
  // 4000.
  const size_t screenMessage = 3 + wire::kScreenHeaderSize + 25 * 160;
  // The peer does not read during this loop, so its socket fills up and the rest has to wait in
  // the door. However many lines follow, at most one whole screen may be queued.
  for (int line = 0; line < 500; ++line) {
    Print("line " + std::to_string(line) + "\r\n");
    ASSERT_LE(monitor.QueuedBytes(), screenMessage);  // never a backlog of screens
  }
  ASSERT_GT(monitor.QueuedBytes(), 0u);  // it fell behind
  // It reads again: what it gets last is the screen as it is now.
  clock.AdvanceSeconds(9);
  // Reads until no screen comes for five rounds, which empties both the socket and the door's
  // queue.
  while (slow.WaitFor(wire::kScreen, Serve(), 5)) {
  }
  EXPECT_EQ(Shown(*slow.Last(wire::kScreen), 24), "line 499");
  // 500 screens were drawn, so fewer than 100 messages shows that the ones in between were
  // skipped.
  EXPECT_LT(slow.messages.size(), 100u);

  // Now it stops reading for good.
  for (int line = 0; line < 100; ++line) Print("more " + std::to_string(line) + "\r\n");
  ASSERT_GT(monitor.QueuedBytes(), 0u);
  // Nine seconds without progress are allowed; with the two added below it is eleven, past the ten
  // of the limit. Each Print gives the door a chance to look at the clock.
  clock.AdvanceSeconds(9);
  Print("nine seconds\r\n");
  EXPECT_EQ(monitor.PeerCount(), 1u);
  clock.AdvanceSeconds(2);
  Print("eleven seconds\r\n");
  EXPECT_EQ(monitor.PeerCount(), 0u);
  // What was queued for the dropped peer goes with it.
  EXPECT_EQ(monitor.QueuedBytes(), 0u);
}

TEST_F(NodeMonitorTest, FloodOfKeysArrivesWholeAndInOrderWithABoundedQueue) {
  ASSERT_EQ(monitor.Listen(1), "");
  MonitorPeer flooder(SocketPath());
  flooder.Greet(wire::kPurposeAttach);
  constexpr int kKeys = 20000;
  // Typing and reading must go on at the same time, because 20000 keys are more than the door will
  // queue. This thread uses the flooder's socket and leaves the monitor to the main one.
  std::thread typist([&] {
    for (int i = 0; i < kKeys; ++i) flooder.SendKey(std::string(1, static_cast<char>('a' + i % 26)));
  });
  int received = 0;
  bool inOrder = true;
  size_t mostQueued = 0;
  for (int round = 0; round < 20000 && received < kKeys; ++round) {
    while (monitor.KeyWaiting() && received < kKeys) {
      mostQueued = std::max(mostQueued, monitor.QueuedReads());
      // The letters repeat after 26, so the key at index 26 is a again; a lost or doubled key
      // would shift all the later ones.
      inOrder = inOrder && monitor.ReadKey() == 'a' + received % 26;
      ++received;
    }
    usleep(100);
  }
  typist.join();
  EXPECT_EQ(received, kKeys);
  EXPECT_TRUE(inOrder);
  // The door stops taking in keys near its limit and leaves the rest in the socket. The margin of
  // 512 allows for a read that began below the limit.
  EXPECT_LE(mostQueued, LinuxNodeMonitor::kMaxQueuedReads + 512);
}

TEST_F(NodeMonitorTest, AThousandConnectsLeaveNothingBehind) {
  ASSERT_EQ(monitor.Listen(1), "");
  Print("steady");
  monitor.KeyWaiting();
  // Taken once the door listens, so its own socket is in the baseline and a difference later is a
  // leaked peer.
  const int descriptors = OpenDescriptors();
  for (int i = 0; i < 1000; ++i) {
    MonitorPeer peer(SocketPath());
    // Half the peers greet and half leave without a word. Serving on every tenth round lets
    // several closed connections pile up before the door sees them.
    if (i % 2 == 0) peer.Greet(wire::kPurposeAttach);
    peer.Close();
    if (i % 10 == 0) monitor.KeyWaiting();
  }
  for (int round = 0; round < 50 && monitor.PeerCount() > 0; ++round) monitor.KeyWaiting();
  EXPECT_EQ(monitor.PeerCount(), 0u);
  EXPECT_EQ(OpenDescriptors(), descriptors);

  // Past the limit a monitor is told so; the ones before it are served.
  std::vector<std::unique_ptr<MonitorPeer>> peers;
  // Runs to kMaxPeers inclusive, which makes one peer more than the limit; the last is the one
  // refused.
  for (size_t i = 0; i <= LinuxNodeMonitor::kMaxPeers; ++i) {
    peers.push_back(std::make_unique<MonitorPeer>(SocketPath()));
    peers.back()->Greet(wire::kPurposeAttach);
    monitor.KeyWaiting();
  }
  EXPECT_TRUE(peers.back()->WaitFor(wire::kRefused, Serve()));
  EXPECT_NE(peers.back()->Last(wire::kRefused)->payload.find("too many monitors"), std::string::npos);
  EXPECT_TRUE(peers.front()->WaitFor(wire::kScreen, Serve()));
}

TEST_F(NodeMonitorTest, AnIdleSocketWakesNobody) {
  // Before Listen there is nothing to wait on, and -1 says so.
  EXPECT_EQ(monitor.PollDescriptor(), -1);
  ASSERT_EQ(monitor.Listen(1), "");
  // This one descriptor must stand for the listening socket and the peers alike, since the door's
  // wait holds no other for the monitor.
  pollfd ready{monitor.PollDescriptor(), POLLIN, 0};
  EXPECT_EQ(poll(&ready, 1, 0), 0);
  MonitorPeer peer(SocketPath());
  EXPECT_EQ(poll(&ready, 1, 1000), 1);  // a monitor comes: the wait wakes
  peer.Greet(wire::kPurposeAttach);
  ASSERT_TRUE(peer.WaitFor(wire::kScreen, Serve()));
  // A few rounds let the remaining work finish; a descriptor still ready after that would make the
  // door's wait spin.
  for (int i = 0; i < 3; ++i) monitor.KeyWaiting();
  EXPECT_EQ(poll(&ready, 1, 0), 0);  // attached and up to date: quiet again
}

}  // namespace
}  // namespace quillbrook
