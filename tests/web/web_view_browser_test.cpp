// quillbrook-monitor --web in headless Chromium, watching real doors: each
// door on a node of its own with its caller on a socket (descriptor 5),
// held at its closing pause, all in one monitor directory.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/monitor/monitor_connection.h"
#include "platform/screen/cp437.h"
#include "support/caller_end.h"
#include "support/door_home.h"
#include "support/door_in_pane.h"
#include "support/door_on_socket.h"
#include "support/headless_browser.h"
#include "support/pty_pair.h"
#include "support/tmux_pane.h"
#include "support/web_monitor.h"

namespace quillbrook {
namespace {

namespace wire = monitor_wire;
using testing::HeadlessBrowser;
using testing::HttpExchange;
using testing::HttpStatus;

constexpr const char* kPrompt = "Press any key to return to the board...";

using RunningDoor = testing::DoorOnSocket;

// A door at the sysop's own terminal (a tmux pane), its caller on a pty,
// held at its closing pause: its screen has the status bar.
struct DoorAtTerminal {
  DoorAtTerminal(const std::string& watch, const std::string& caller)
      : home(bbs_home::SampleCall{.node = 1, .remote = true, .userName = caller}) {
    testing::PtyPair pty = testing::OpenPtyPair();
    line = std::make_unique<testing::CallerEnd>(pty.master);
    testing::DoorStart start = home.Start();
    start.environment["QUILLBROOK_COM1"] = pty.slaveName;
    start.environment["QUILLBROOK_MONITOR_DIR"] = watch;
    started = terminal.Start(testing::DoorPaneCommand(start, terminal));
  }
  int ExitCode() { return testing::PaneExitCode(terminal); }

  testing::SampleHome home;
  std::unique_ptr<testing::CallerEnd> line;
  tmux_test::TmuxPane terminal;
  bool started = false;
};

// The rows of a door's screen as text, as a monitor of its own receives it
// (the latest screen within the time).
std::vector<std::string> ScreenRows(const wire::ScreenImage& image) {
  std::vector<std::string> rows;
  for (int row = 0; row < image.rows; ++row) {
    std::string text;
    for (int column = 0; column < TextScreen::kColumns; ++column) {
      text.append(Cp437ToUtf8(image.cells[row * TextScreen::kColumns + column].character));
    }
    rows.push_back(text);
  }
  return rows;
}

class DoorScreen {
 public:
  DoorScreen(const std::string& watch, int node) {
    ConnectToNode(connection_, watch, node, wire::kPurposeAttach, 5000);
    if (connection_.fd >= 0) ReceiveNodeStatus(connection_, 5000);
  }
  // The screen as it is now: the last one the door sent.
  std::vector<std::string> Rows() {
    while (ReceiveMessage(connection_, rows_.empty() ? 5000 : 50)) {
      const wire::Message& message = connection_.parser.message();
      if (message.type != wire::kScreen) continue;
      if (auto image = wire::DecodeScreen(message.payload)) rows_ = ScreenRows(*image);
    }
    return rows_;
  }

 private:
  MonitorConnection connection_;
  std::vector<std::string> rows_;
};

// The page's rows of the node's screen, one a line.
constexpr const char* kPageRows =
    "[...document.querySelectorAll('#screen .row')].map(r => r.textContent.replace(/\\n$/, '')).join('\\n')";

std::string Joined(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += (text.empty() ? "" : "\n") + row;
  return text;
}

class WebViewInBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (HeadlessBrowser::Program().empty()) {
      // CI installs Chromium: there its absence is a failure, not a skip.
      if (std::getenv("CI") != nullptr) FAIL() << "chromium is not installed";
      GTEST_SKIP() << "chromium is not installed";
    }
    web = std::make_unique<testing::WebMonitor>(watch);
    ASSERT_TRUE(web->Started()) << web->process->output;
    ASSERT_TRUE(browser.Started()) << browser.error();
  }
  std::string Cookie() const { return "Cookie: quillbrook_" + std::to_string(web->port) + "=" + web->token + "\r\n"; }
  std::string Get(const std::string& path, const std::string& headers = "") const {
    return HttpExchange(web->port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(web->port) +
                                       "\r\nConnection: close\r\n" + headers + "\r\n");
  }
  // The page watches the node's screen until it is the door's own.
  void ExpectPageShowsTheDoorsScreen(int node) {
    DoorScreen door(watch, node);
    std::string page, drawn;
    for (int round = 0; round < 100; ++round) {
      drawn = Joined(door.Rows());
      page = browser.Text(kPageRows);
      if (!drawn.empty() && page == drawn) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(page, drawn);
  }

  testing::ScratchDirectory scratch{"quillbrook-web"};
  std::string watch = scratch / "watch";
  std::unique_ptr<testing::WebMonitor> web;
  HeadlessBrowser browser;
};

TEST_F(WebViewInBrowser, TheWallListsEveryNodeWithItsCallerAsTextAndDropsANodeThatEnds) {
  RunningDoor ada(watch, 1, "ADA BYRON");
  RunningDoor script(watch, 2, "<script>hack()</script>");
  ASSERT_TRUE(ada.AtPause()) << ada.line->received;
  ASSERT_TRUE(script.AtPause()) << script.line->received;

  ASSERT_TRUE(browser.Navigate(web->url)) << browser.error();
  // Each node's caption says what its door does now, once the web view has
  // asked it; until then it may say what the door did when it started.
  ASSERT_TRUE(browser.WaitUntil("document.querySelectorAll('#wall .tile').length === 2 && "
                                "document.querySelector('#node1 .caption').textContent.includes('waiting') && "
                                "document.querySelector('#node2 .caption').textContent.includes('waiting')"))
      << browser.Text("document.body.innerText");
  EXPECT_EQ(browser.Text("location.pathname + location.search"), "/");  // the token has left the address
  EXPECT_EQ(browser.Text("document.cookie"), "");                       // and the cookie is the server's alone
  const std::string ada1 = browser.Text("document.querySelector('#node1 .caption').textContent");
  EXPECT_NE(ada1.find("Node 1 Quillbrook Sample BBS \u00b7 ADA BYRON \u00b7 waiting for a key for"), std::string::npos)
      << ada1;
  EXPECT_NE(browser.Text("document.querySelector('#node2 .caption').textContent").find("<script>hack()</script>"),
            std::string::npos);
  EXPECT_EQ(browser.Text("document.querySelectorAll('#wall script, #wall img').length"), "0");
  EXPECT_EQ(browser.Text("typeof window.hacked"), "undefined");
  // The thumbnails are the doors' screens, as text.
  ASSERT_TRUE(browser.WaitUntil("document.querySelector('#node1 .screen').textContent.includes('ADA BYRON')"));

  // The listing as JSON, its texts escaped, for the sysop's scripts.
  const std::string nodes = Get("/api/nodes", Cookie());
  EXPECT_EQ(HttpStatus(nodes), 200) << nodes;
  EXPECT_NE(nodes.find("{\"node\":1,\"board\":\"Quillbrook Sample BBS\",\"home\":\"" + ada.home.home.path() +
                       "/BBS\",\"caller\":\"ADA BYRON\",\"activity\":\"waiting for a key\",\"since\":\""),
            std::string::npos)
      << nodes;
  EXPECT_NE(nodes.find("\"caller\":\"\\u003cscript\\u003ehack()\\u003c/script\\u003e\""), std::string::npos) << nodes;

  // A door that ends leaves the wall without a reload.
  ASSERT_TRUE(ada.line->SendAll("x"));
  EXPECT_EQ(ada.process->Wait(), 0);
  EXPECT_TRUE(browser.WaitUntil("document.querySelectorAll('#wall .tile').length === 1 && "
                                "document.querySelector('#node2') !== null"));
}

TEST_F(WebViewInBrowser, TheNodePageShowsTheScreenAsTheDoorDrewItAndItsKeysAreTheMonitorsKeys) {
  if (!tmux_test::TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
  DoorAtTerminal door(watch, "ADA BYRON");
  ASSERT_TRUE(door.started);
  ASSERT_TRUE(door.line->ReadUntil(kPrompt, 20000)) << door.line->received;
  ASSERT_TRUE(browser.Navigate(web->origin + "/node/1?token=" + web->token)) << browser.error();
  ASSERT_TRUE(browser.WaitUntil("document.querySelector('#screen').textContent.includes('Press any key')"))
      << browser.Text("document.body.innerText");
  EXPECT_EQ(browser.Text("location.pathname + location.search"), "/node/1");
  EXPECT_EQ(browser.Text("document.title + '|' + document.querySelector('#title').textContent"),
            "Quillbrook nodes|node 1 of Quillbrook Sample BBS (" + door.home.home.path() + "/BBS): ADA BYRON");
  ExpectPageShowsTheDoorsScreen(1);
  // Text, in the colours of its cells: the prompt is light grey on black.
  EXPECT_EQ(browser.Text("[...document.querySelectorAll('#screen span span')].find(s => "
                         "s.textContent.includes('Press any')).className"),
            "f7 b0");

  // Alt-J asks for the sysop's shell, which no monitor may have; the bar
  // says so on the door's terminal and in the page.
  ASSERT_TRUE(browser.TypeKey("j", 1));
  EXPECT_TRUE(browser.WaitUntil("document.querySelector('#screen .row').nextSibling.textContent.includes("
                                "'No shell from a node monitor')"))
      << browser.Text(kPageRows);
  EXPECT_TRUE(door.terminal.WaitForRowWith(1, "No shell from a node monitor")) << door.terminal.Capture();
  // A page's message is bounded: a longer one closes its connection and
  // reaches no door.
  EXPECT_EQ(browser.Evaluate("new Promise(done => { const s = quillbrook.socket; const again = s.onclose; s.onclose = (e) => { done(e.code); again(e); }; "
                             "s.send('k' + 'x'.repeat(300)); })"),
            "1009");
  EXPECT_TRUE(browser.WaitUntil("quillbrook.socket.readyState === WebSocket.OPEN", 10000));
  EXPECT_TRUE(browser.WaitUntil("document.querySelector('#screen').textContent.includes('Press any key')"));

  // A key typed in the page ends the door's pause, and the page says so.
  ASSERT_TRUE(browser.TypeKey("x"));
  EXPECT_EQ(door.ExitCode(), 0);
  EXPECT_TRUE(browser.WaitUntil("document.querySelector('#state').textContent === 'node 1 ended (exit code 0)'"))
      << browser.Text("document.querySelector('#state').textContent");
  EXPECT_EQ(browser.Text("document.querySelector('#screen').classList.contains('ended')"), "true");
}

TEST_F(WebViewInBrowser, EveryRequestWithoutTheTokenIsRefusedAndShowsNothingOfANode) {
  RunningDoor door(watch, 1, "ADA BYRON");
  ASSERT_TRUE(door.AtPause()) << door.line->received;
  const std::string upgrade =
      "Connection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Protocol: quillbrook\r\n";
  const std::string ownOrigin = "Origin: " + web->origin + "\r\n";
  const std::string wrongCookie = "Cookie: quillbrook_" + std::to_string(web->port) + "=" + std::string(64, '0') + "\r\n";
  struct Case {
    std::string what, path, headers;
    int status;
  } cases[] = {
      {"the wall", "/", "", 401},
      {"a node's page", "/node/1", "", 401},
      {"the listing", "/api/nodes", "", 401},
      {"the script", "/quillbrook.js", "", 401},
      {"a wrong token", "/?token=" + std::string(64, '0'), "", 401},
      {"a token cut short", "/?token=" + web->token.substr(0, 32), "", 401},
      {"a wrong cookie", "/api/nodes", wrongCookie, 401},
      {"a page that does not exist", "/etc/passwd", "", 401},
      {"a live view without the cookie", "/live/1", upgrade + ownOrigin, 401},
      {"a live view from another site", "/live/1", upgrade + Cookie() + "Origin: http://evil.example\r\n", 403},
      {"a live view without an origin", "/live/1", upgrade + Cookie(), 403},
      {"the token", "/node/1?token=" + web->token, "", 303},
      {"the listing with the cookie", "/api/nodes", Cookie(), 200},
      {"a live view of the page's own", "/live/1", upgrade + Cookie() + ownOrigin, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string answer = Get(c.path, c.headers);
    EXPECT_EQ(HttpStatus(answer), c.status) << answer;
    if (c.status != 200 && c.status != 101) {
      EXPECT_EQ(answer.find("ADA BYRON"), std::string::npos) << answer;
    }
  }
  const std::string taken = Get("/node/1?token=" + web->token);
  EXPECT_NE(taken.find("location: /node/1\r\n"), std::string::npos) << taken;
  EXPECT_NE(taken.find("set-cookie: quillbrook_" + std::to_string(web->port) + "=" + web->token +
                       "; Path=/; HttpOnly; SameSite=Strict\r\n"),
            std::string::npos)
      << taken;

  // The browser without the token is refused too.
  ASSERT_TRUE(browser.Navigate(web->origin + "/node/1")) << browser.error();
  EXPECT_EQ(browser.Text("document.body.innerText.trim()"),
            "401 Unauthorized: open the address with the token that quillbrook-monitor --web printed");
}

TEST_F(WebViewInBrowser, ThePageKeepsUpWithALongDisplayFile) {
  // The node's page is open before the door starts, and watches it draw.
  ASSERT_TRUE(browser.Navigate(web->origin + "/node/1?token=" + web->token)) << browser.error();
  ASSERT_TRUE(browser.WaitUntil("document.querySelector('#state').textContent === 'node 1 is not running'"));
  std::string header;
  for (int line = 1; line <= 20000; ++line) {
    header += "\x1b[" + std::to_string(31 + line % 7) + "mline " + std::to_string(line) + " of the long header\r\n";
  }
  RunningDoor door(watch, 1, "ADA BYRON", header);
  ASSERT_TRUE(door.AtPause()) << door.line->received.substr(0, 200);
  EXPECT_TRUE(browser.WaitUntil("document.querySelector('#screen').textContent.includes('line 20000 of the long') && "
                                "document.querySelector('#screen').textContent.includes('Press any key')"))
      << browser.Text("document.querySelector('#state').textContent") << "\n" << browser.Text(kPageRows);
  ExpectPageShowsTheDoorsScreen(1);
}

// The screenshot shows a door's screen: many cells lit, in the colours of
// the report. A page that draws no screen fails here however its text reads.
// The picture is left in the build directory (the README's is made so).
TEST_F(WebViewInBrowser, AScreenshotOfTheNodePageShowsTheDoorsScreen) {
  if (!tmux_test::TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
  DoorAtTerminal door(watch, "ADA BYRON");  // with the status bar, as the README's picture has it
  ASSERT_TRUE(door.started);
  ASSERT_TRUE(door.line->ReadUntil(kPrompt, 20000)) << door.line->received;
  ASSERT_TRUE(browser.Navigate(web->origin + "/node/1?token=" + web->token)) << browser.error();
  ASSERT_TRUE(browser.WaitUntil("document.querySelector('#screen').textContent.includes('Press any key')"));
  // The picture holds the page and no more of the window.
  browser.Evaluate("document.documentElement.style.width = 'max-content'");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the last frame painted
  const std::string png = browser.Screenshot("html");
  ASSERT_GT(png.size(), 1000u) << browser.error();
  const std::string file = std::string(QUILLBROOK_BUILD_DIR) + "/web-view-node.png";
  std::ofstream(file, std::ios::binary) << png;

  const testing::PictureCount count = browser.CountPicture(png);
  ASSERT_TRUE(count.read) << browser.error();
  const int lit = count.lit, colours = count.colours;
  EXPECT_GT(lit, 5000) << "the page shows no screen: " << file;
  EXPECT_GE(colours, 4) << "the page shows no colours: " << file;
}

}  // namespace
}  // namespace quillbrook
