#include "platform/monitor/node_monitor_linux.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <gtest/gtest.h>

#include <thread>

#include "platform/monitor/monitor_directory.h"
#include "platform/monitor/monitor_peer.h"
#include "platform/monitor/served_node.h"

namespace quillbrook {
namespace {

using monitor_test::MonitorPeer;
namespace wire = monitor_wire;

int OpenDescriptors() {
  int count = 0;
  DIR* fds = opendir("/proc/self/fd");
  while (readdir(fds) != nullptr) ++count;
  closedir(fds);
  return count;
}

class NodeMonitorTest : public ::testing::Test, public monitor_test::ServedNode {
 protected:
  NodeMonitorTest() {
    monitor.SetNoticeSink([this](std::string_view line) { notices.emplace_back(line); });
  }
  std::function<void()> Serve() {
    return [this] { monitor.KeyWaiting(); };
  }
  std::string Shown(const wire::Message& message, int row) {
    std::optional<wire::ScreenImage> image = wire::DecodeScreen(message.payload);
    if (!image) return "(no screen)";
    std::string text;
    for (int column = 0; column < TextScreen::kColumns; ++column) {
      text += static_cast<char>(image->cells[(row - 1) * TextScreen::kColumns + column].character);
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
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
    EXPECT_EQ(second.Listen(1), "No node monitor: another door is running on node 1");
    scratch.Write("watch/node2", "not a socket");
    EXPECT_NE(second.Listen(2).find("is in the way"), std::string::npos);
  }
  // The second door's end left the first door's socket alone.
  MonitorPeer peer(SocketPath());
  ASSERT_TRUE(peer.Connected());
  peer.Greet(wire::kPurposeList);
  EXPECT_TRUE(peer.WaitFor(wire::kStatus, Serve()));
}

TEST_F(NodeMonitorTest, AttachedMonitorWatchesTypesAndHearsTheEnd) {
  ASSERT_EQ(monitor.Listen(1), "");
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
  for (int round = 0; round < 200 && reads.size() < 4; ++round) {
    while (monitor.KeyWaiting()) reads.push_back(monitor.ReadKey());
    if (reads.size() < 4) usleep(1000);
  }
  EXPECT_EQ(reads, (std::vector<uint8_t>{'a', 0, 0x48, 'b'}));

  monitor.Ring();
  EXPECT_TRUE(peer.WaitFor(wire::kBell, Serve()));
  monitor.End(99);
  ASSERT_TRUE(peer.WaitFor(wire::kEnded, [] {}));
  EXPECT_EQ(peer.Last(wire::kEnded)->payload, "\x63");
  EXPECT_FALSE(peer.WaitFor(wire::kScreen, [] {}, 20));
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
  ASSERT_TRUE(peer.WaitFor(wire::kStatus, Serve()));
  std::optional<wire::NodeStatus> status = wire::DecodeStatus(peer.Last(wire::kStatus)->payload);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->node, 1);  // the door's node, whatever the source says
  EXPECT_EQ(status->caller, "ANNA CALLER");
  EXPECT_EQ(status->minutesLeft, 42);
  EXPECT_FALSE(peer.WaitFor(wire::kScreen, Serve(), 20));
  EXPECT_TRUE(peer.closedByDoor);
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
  const Case cases[] = {
      {"another version", [](MonitorPeer& p) { p.Greet(wire::kPurposeAttach, 2); }, "version 1, not 2"},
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
    EXPECT_FALSE(monitor.KeyWaiting());
  }
  Print("\r\nstill watched");
  ASSERT_TRUE(good.WaitFor(wire::kScreen, Serve()));
  EXPECT_EQ(Shown(*good.Last(wire::kScreen), 2), "still watched");
  EXPECT_EQ(monitor.PeerCount(), 1u);
}

TEST_F(NodeMonitorTest, SlowMonitorGetsTheLatestScreenAndIsDroppedAfterTenSeconds) {
  ASSERT_EQ(monitor.Listen(1), "");
  MonitorPeer slow(SocketPath());
  slow.Greet(wire::kPurposeAttach);
  monitor.KeyWaiting();
  const size_t screenMessage = 3 + wire::kScreenHeaderSize + 25 * 160;
  for (int line = 0; line < 500; ++line) {
    Print("line " + std::to_string(line) + "\r\n");
    ASSERT_LE(monitor.QueuedBytes(), screenMessage);  // never a backlog of screens
  }
  ASSERT_GT(monitor.QueuedBytes(), 0u);  // it fell behind
  // It reads again: what it gets last is the screen as it is now.
  clock.AdvanceSeconds(9);
  while (slow.WaitFor(wire::kScreen, Serve(), 5)) {
  }
  EXPECT_EQ(Shown(*slow.Last(wire::kScreen), 24), "line 499");
  EXPECT_LT(slow.messages.size(), 100u);

  // Now it stops reading for good.
  for (int line = 0; line < 100; ++line) Print("more " + std::to_string(line) + "\r\n");
  ASSERT_GT(monitor.QueuedBytes(), 0u);
  clock.AdvanceSeconds(9);
  Print("nine seconds\r\n");
  EXPECT_EQ(monitor.PeerCount(), 1u);
  clock.AdvanceSeconds(2);
  Print("eleven seconds\r\n");
  EXPECT_EQ(monitor.PeerCount(), 0u);
  EXPECT_EQ(monitor.QueuedBytes(), 0u);
}

TEST_F(NodeMonitorTest, FloodOfKeysArrivesWholeAndInOrderWithABoundedQueue) {
  ASSERT_EQ(monitor.Listen(1), "");
  MonitorPeer flooder(SocketPath());
  flooder.Greet(wire::kPurposeAttach);
  constexpr int kKeys = 20000;
  std::thread typist([&] {
    for (int i = 0; i < kKeys; ++i) flooder.SendKey(std::string(1, static_cast<char>('a' + i % 26)));
  });
  int received = 0;
  bool inOrder = true;
  size_t mostQueued = 0;
  for (int round = 0; round < 20000 && received < kKeys; ++round) {
    while (monitor.KeyWaiting() && received < kKeys) {
      mostQueued = std::max(mostQueued, monitor.QueuedReads());
      inOrder = inOrder && monitor.ReadKey() == 'a' + received % 26;
      ++received;
    }
    usleep(100);
  }
  typist.join();
  EXPECT_EQ(received, kKeys);
  EXPECT_TRUE(inOrder);
  EXPECT_LE(mostQueued, LinuxNodeMonitor::kMaxQueuedReads + 512);
}

TEST_F(NodeMonitorTest, AThousandConnectsLeaveNothingBehind) {
  ASSERT_EQ(monitor.Listen(1), "");
  Print("steady");
  monitor.KeyWaiting();
  const int descriptors = OpenDescriptors();
  for (int i = 0; i < 1000; ++i) {
    MonitorPeer peer(SocketPath());
    if (i % 2 == 0) peer.Greet(wire::kPurposeAttach);
    peer.Close();
    if (i % 10 == 0) monitor.KeyWaiting();
  }
  for (int round = 0; round < 50 && monitor.PeerCount() > 0; ++round) monitor.KeyWaiting();
  EXPECT_EQ(monitor.PeerCount(), 0u);
  EXPECT_EQ(OpenDescriptors(), descriptors);

  // Past the limit a monitor is told so; the ones before it are served.
  std::vector<std::unique_ptr<MonitorPeer>> peers;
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
  EXPECT_EQ(monitor.PollDescriptor(), -1);
  ASSERT_EQ(monitor.Listen(1), "");
  pollfd ready{monitor.PollDescriptor(), POLLIN, 0};
  EXPECT_EQ(poll(&ready, 1, 0), 0);
  MonitorPeer peer(SocketPath());
  EXPECT_EQ(poll(&ready, 1, 1000), 1);  // a monitor comes: the wait wakes
  peer.Greet(wire::kPurposeAttach);
  ASSERT_TRUE(peer.WaitFor(wire::kScreen, Serve()));
  for (int i = 0; i < 3; ++i) monitor.KeyWaiting();
  EXPECT_EQ(poll(&ready, 1, 0), 0);  // attached and up to date: quiet again
}

}  // namespace
}  // namespace quillbrook
