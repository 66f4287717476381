// The web view's wall open in headless Chromium before a door starts. The
// door's side is played here by hand, so that its answer to an attach comes
// whole, in one write: who it is, then its screen, which never changes
// after. The page shows what that screen brought, or nothing.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/monitor/monitor_directory.h"
#include "platform/monitor/monitor_protocol.h"
#include "platform/monitor/monitor_socket_linux.h"
#include "platform/screen/speaker.h"
#include "platform/screen/text_screen.h"
#include "support/headless_browser.h"
#include "support/scratch_directory.h"
#include "support/web_monitor.h"
#include "support/within.h"

namespace quillbrook {
namespace {

namespace wire = monitor_wire;
using testing::HeadlessBrowser;
using testing::Within;

// Node 1's socket; each attach is answered at once, a listing never.
class HandServedNode {
 public:
  HandServedNode(const std::string& directory, const std::string& answer)
      : listening_(ListenOnSocketPath(NodeSocketPath(directory, 1), 1)), answer_(answer) {}
  ~HandServedNode() {
    for (int fd : peers_) close(fd);
    if (listening_.fd >= 0) close(listening_.fd);
  }
  const std::string& why() const { return listening_.why; }
  void Serve() {
    for (int fd; (fd = accept4(listening_.fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) peers_.push_back(fd);
    for (int fd : peers_) {
      pollfd ready{fd, POLLIN, 0};
      char greeting[wire::kGreetingSize];
      if (poll(&ready, 1, 0) <= 0 || recv(fd, greeting, sizeof greeting, MSG_WAITALL) != sizeof greeting) continue;
      if (greeting[wire::kGreetingSize - 1] != wire::kPurposeAttach) continue;
      (void)!send(fd, answer_.data(), answer_.size(), MSG_NOSIGNAL);
    }
  }

 private:
  ListeningSocket listening_;
  std::string answer_;
  std::vector<int> peers_;
};

class NewNodeOnTheWall : public ::testing::Test {
 protected:
  void SetUp() override {
    if (HeadlessBrowser::Program().empty()) {
      if (std::getenv("CI") != nullptr) FAIL() << "chromium is not installed";
      GTEST_SKIP() << "chromium is not installed";
    }
    ASSERT_EQ(PrepareMonitorDirectory(directory), "");
    web = std::make_unique<testing::WebMonitor>(directory);
    ASSERT_TRUE(web->Started()) << web->process->output;
    ASSERT_TRUE(browser.Started()) << browser.error();
  }
  std::string Tile() { return browser.Text("document.querySelector('#node1')?.textContent"); }

  testing::ScratchDirectory scratch;
  std::string directory = scratch / "watch";
  std::unique_ptr<testing::WebMonitor> web;
  HeadlessBrowser browser;
};

// The web view attaches to a new node as its socket appears: the screen
// that comes with the door's introduction must not be lost for coming
// before the listing that puts the node on the wall.
TEST_F(NewNodeOnTheWall, ShowsTheScreenThatCameWithTheDoorsIntroduction) {
  ASSERT_TRUE(browser.Navigate(web->url)) << browser.error();
  ASSERT_TRUE(browser.WaitUntil("document.querySelector('#state').textContent === 'No node is running.'"))
      << browser.Text("document.body.innerText");
  SilentSpeaker speaker;
  TextScreen screen{speaker};
  for (char c : std::string("drawn before anyone watched")) screen.WriteByte(static_cast<uint8_t>(c));
  const wire::NodeStatus status{1, "ANNA CALLER", 42, wire::Activity::kWaitingForKey, 75, "Anna's Board",
                                "/srv/anna-bbs", true, ""};
  std::string answer = wire::EncodeGreeting('1');
  wire::AppendMessage(answer, wire::kStatus, wire::EncodeStatus(status));
  wire::AppendMessage(answer, wire::kIdentity, wire::EncodeIdentity(status));
  wire::AppendMessage(answer, wire::kScreen, wire::EncodeScreen(screen));

  HandServedNode door(directory, answer);
  ASSERT_EQ(door.why(), "");
  EXPECT_TRUE(Within(10000, [&] {
    door.Serve();
    return Tile().find("drawn before anyone watched") != std::string::npos;
  })) << Tile();
  EXPECT_NE(Tile().find("Node 1 Anna's Board \u00b7 ANNA CALLER"), std::string::npos) << Tile();
}

}  // namespace
}  // namespace quillbrook
