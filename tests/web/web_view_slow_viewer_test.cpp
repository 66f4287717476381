// A viewer of the web view that never reads: the door draws on, another
// page keeps up, and the web view drops the stuck one. The door's side is
// served here, as a door serves it, while it draws as fast as a long
// display file would.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "support/headless_browser.h"
#include "support/served_node.h"
#include "support/web_monitor.h"
#include "support/within.h"

namespace quillbrook {
namespace {

using Steady = std::chrono::steady_clock;
using testing::HeadlessBrowser;

// Whether the web view still holds the connection from this local port
// open: the kernel's table of TCP connections has the server's end as
// ESTABLISHED (01) until the server lets go of it.
bool ServerHolds(int serverPort, int clientPort) {
  std::ifstream table("/proc/net/tcp");
  char local[64], remote[64];
  std::string line;
  std::getline(table, line);
  while (std::getline(table, line)) {
    unsigned state = 0;
    if (std::sscanf(line.c_str(), "%*d: %63s %63s %x", local, remote, &state) != 3) continue;
    const std::string l = local, r = remote;
    if (std::stoi(l.substr(l.find(':') + 1), nullptr, 16) == serverPort &&
        std::stoi(r.substr(r.find(':') + 1), nullptr, 16) == clientPort) {
      return state == 0x01;
    }
  }
  return false;
}

int LocalPort(int fd) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  return ntohs(address.sin_port);
}

using testing::Within;

class SlowViewer : public ::testing::Test, public monitor_test::ServedNode {
 protected:
  void SetUp() override {
    if (HeadlessBrowser::Program().empty()) {
      if (std::getenv("CI") != nullptr) FAIL() << "chromium is not installed";
      GTEST_SKIP() << "chromium is not installed";
    }
    ASSERT_EQ(monitor.Listen(1), "");
    Print("a door that draws");
    web = std::make_unique<testing::WebMonitor>(directory);
    ASSERT_TRUE(web->Started()) << web->process->output;
    ASSERT_TRUE(browser.Started()) << browser.error();
  }
  void TearDown() override { StopDrawing(); }

  // The door draws a numbered frame every millisecond or so and serves its
  // monitors, each call timed.
  void StartDrawing() {
    drawer = std::thread([this] {
      while (!stop) {
        const auto before = Steady::now();
        screen.MoveTo(1, 5);
        Print("frame " + std::to_string(++frame) + "   ");
        monitor.KeyWaiting();
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - before).count();
        longestCall = std::max<long>(longestCall, took);
        queued = std::max(queued.load(), monitor.QueuedBytes());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  void StopDrawing() {
    stop = true;
    if (drawer.joinable()) drawer.join();
  }
  // The frame the page shows now, -1 for none.
  int PageFrame() {
    const std::string text = browser.Text("document.querySelector('#screen').textContent");
    const size_t at = text.rfind("frame ");
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 6);
  }
  // The page shows the door's frame of now, or a later one, soon.
  bool PageKeepsUp() {
    const int drawn = frame;
    return Within(5000, [&] { return PageFrame() >= drawn; });
  }

  std::unique_ptr<testing::WebMonitor> web;
  HeadlessBrowser browser;
  std::thread drawer;
  std::atomic<bool> stop = false;
  std::atomic<int> frame = 0;
  std::atomic<long> longestCall = 0;
  std::atomic<size_t> queued = 0;
};

TEST_F(SlowViewer, IsDroppedWhileTheDoorAndTheOtherPageGoOn) {
  // The door is served until the page has attached.
  std::thread serve([this] {
    for (int round = 0; round < 2000 && monitor.AttachedCount() == 0; ++round) {
      monitor.KeyWaiting();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  const bool opened = browser.Navigate(web->origin + "/node/1?token=" + web->token);
  serve.join();
  ASSERT_TRUE(opened) << browser.error();
  StartDrawing();
  ASSERT_TRUE(PageKeepsUp());

  // A viewer that connects and then never reads, with a small window.
  const int stuck = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int small = 4096;
  setsockopt(stuck, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(web->port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(stuck, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string upgrade = "GET /live/1 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(web->port) +
                              "\r\nConnection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n"
                              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Protocol: quillbrook\r\n"
                              "Origin: " + web->origin + "\r\nCookie: quillbrook_" + std::to_string(web->port) + "=" +
                              web->token + "\r\n\r\n";
  ASSERT_EQ(send(stuck, upgrade.data(), upgrade.size(), MSG_NOSIGNAL), static_cast<ssize_t>(upgrade.size()));
  ASSERT_TRUE(Within(5000, [&] { return ServerHolds(web->port, LocalPort(stuck)); }));

  // While it is stuck the page keeps up; then it is gone.
  for (int check = 0; check < 3; ++check) EXPECT_TRUE(PageKeepsUp()) << "check " << check;
  EXPECT_TRUE(Within(20000, [&] { return !ServerHolds(web->port, LocalPort(stuck)); }));
  EXPECT_TRUE(PageKeepsUp());
  StopDrawing();
  close(stuck);
  // The door never waited for any of it: each print and its serving took a
  // moment at most, and what it owes its one monitor stayed a screen or two.
  EXPECT_LT(longestCall, 500);
  EXPECT_LT(queued, 16u * 1024);
  EXPECT_EQ(monitor.PeerCount(), 1u);
}

}  // namespace
}  // namespace quillbrook
