// The node monitor's web view in headless Chromium, medians of many samples:
//   key:    a key typed in the node's page until the door's wait has it
//   screen: a print on the door's screen until the page's text shows it
// against the floor, a relay of one WebSocket to one Unix socket and a page
// that sends each key and shows each text as it comes (no token, no
// screens, no protocol); then, with ten real doors at their closing pause,
// twenty pages on node 1 and the wall of all ten, the monitor's processor
// and wake-ups while nothing changes, against a program blocked in poll();
// and a real door drawing a long display file to its caller, from its start
// to its exit, with the same pages watching against none.
#include <fcntl.h>
#include <libwebsockets.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/monitor/node_monitor_linux.h"
#include "platform/screen/speaker.h"
#include "platform/system/clock_linux.h"
#include "platform/system/environment_linux.h"
#include "support/door_on_socket.h"
#include "support/headless_browser.h"
#include "support/line_end.h"
#include "support/median.h"
#include "support/process_usage.h"
#include "support/web_monitor.h"

namespace {

using namespace quillbrook;
using testing::HeadlessBrowser;
using Steady = std::chrono::steady_clock;
constexpr int kSamples = 100;
constexpr int kPages = 20;

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Records in the page when its text first holds a marker: window.seen[m],
// in milliseconds of the epoch, as the page's own clock has it.
constexpr const char* kWatchMarkers =
    "window.seen = {}; window.awaited = null; new MutationObserver(() => {"
    " const m = window.awaited; if (m && !(m in window.seen) && document.body.textContent.includes(m))"
    " window.seen[m] = performance.timeOrigin + performance.now(); })"
    ".observe(document.body, {subtree: true, childList: true, characterData: true}); true";

std::string Marker(int sample) {
  std::string text = "mark";
  for (int i = 0; i < 8; ++i) text += static_cast<char>('A' + (sample + i * 3) % 26);
  return text;
}

// The door's side of one sample: something to wait on until a key came.
struct KeyArrival {
  std::thread waiter;
  double at = 0;
};

struct Figures {
  double keyMs = 0, screenMs = 0;
};

// Times keys and screens through one page. typeKey types in the page, keyCame
// waits (on another thread) until the door has it, show prints the marker.
Figures Measure(HeadlessBrowser& browser, const std::function<void()>& waitForKey,
                const std::function<void(const std::string&)>& show) {
  browser.Evaluate(kWatchMarkers);
  std::vector<double> keys, screens;
  for (int sample = 0; sample < kSamples; ++sample) {
    double arrived = 0;
    std::thread waiter([&] {
      waitForKey();
      arrived = NowMs();
    });
    const double typed = NowMs();
    browser.TypeKey("k");
    waiter.join();
    keys.push_back(arrived - typed);

    // The page's clock against this one's, to half a round trip.
    const double asked = NowMs();
    const double pageNow = std::stod(browser.Evaluate("performance.timeOrigin + performance.now()"));
    const double offset = pageNow - (asked + NowMs()) / 2;
    const std::string marker = Marker(sample);
    browser.Evaluate("window.seen = {}; window.awaited = '" + marker + "'");
    const double drawn = NowMs();
    show(marker);
    if (!browser.WaitUntil("'" + marker + "' in window.seen", 5000)) break;
    screens.push_back(std::stod(browser.Evaluate("window.seen['" + marker + "']")) - offset - drawn);
  }
  return {testing::Median(keys), testing::Median(screens)};
}

// The web view: the door's side served here on the real clock, as a door
// serves it, the real quillbrook-monitor --web, the node's page.
Figures MeasureWebView() {
  testing::ScratchDirectory scratch("quillbrook-bench");
  const std::string directory = scratch / "watch";
  setenv("QUILLBROOK_MONITOR_DIR", directory.c_str(), 1);
  ProcessEnvironment environment;
  LinuxClock clock;
  LinuxNodeMonitor door(environment, clock);
  door.SetStatusSource([] {
    return monitor_wire::NodeStatus{1, "ADA BYRON", 42, monitor_wire::Activity::kWaitingForKey, 0, "Bench", "/srv/bench", true, ""};
  });
  if (!door.Listen(1).empty()) return {};
  SilentSpeaker speaker;
  TextScreen screen(speaker);
  door.ShowScreen(screen);
  testing::WebMonitor web(directory);
  HeadlessBrowser browser;
  std::thread serve([&] {
    for (int round = 0; round < 2000 && door.AttachedCount() == 0; ++round) {
      door.KeyWaiting();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  browser.Navigate(web.origin + "/node/1?token=" + web.token);
  serve.join();
  while (door.QueuedBytes() > 0) door.KeyWaiting();
  browser.WaitUntil("document.querySelector('#screen .row') !== null");
  return Measure(
      browser,
      [&] {
        while (!door.KeyWaiting()) {
          pollfd ready{door.PollDescriptor(), POLLIN, 0};
          poll(&ready, 1, 1000);
        }
        door.ReadKey();
      },
      [&](const std::string& marker) {
        screen.MoveTo(1, 10);
        for (char c : marker) screen.WriteByte(static_cast<uint8_t>(c));
        door.ShowScreen(screen);
        while (door.QueuedBytes() > 0) door.ShowScreen(screen);
      });
}

// The floor: one WebSocket relayed to one Unix socket, and a page that sends
// each key and shows each text.
constexpr const char* kFloorPage =
    "<!DOCTYPE html><html><body><div id=\"text\"></div><script>"
    "const s = new WebSocket('ws://' + location.host + '/', 'relay');"
    "s.onmessage = (m) => { document.getElementById('text').textContent = m.data; };"
    "document.addEventListener('keydown', (e) => { if (s.readyState === 1) s.send(e.key); });"
    "</script></body></html>";

struct Relay {
  int door = -1;       // the relay's end of the socket to the door
  lws* page = nullptr;
  lws* doorWsi = nullptr;
  std::string toPage;
};
Relay relay;

int RelayCallback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
  switch (reason) {
    case LWS_CALLBACK_HTTP: {
      unsigned char buffer[LWS_PRE + 2048];
      unsigned char *start = buffer + LWS_PRE, *p = start, *end = buffer + sizeof buffer;
      const size_t size = std::strlen(kFloorPage);
      if (lws_add_http_common_headers(wsi, HTTP_STATUS_OK, "text/html", size, &p, end) ||
          lws_finalize_write_http_header(wsi, start, &p, end)) {
        return 1;
      }
      std::vector<unsigned char> body(LWS_PRE + size);
      std::memcpy(body.data() + LWS_PRE, kFloorPage, size);
      lws_write(wsi, body.data() + LWS_PRE, size, LWS_WRITE_HTTP_FINAL);
      return lws_http_transaction_completed(wsi) ? -1 : 0;
    }
    case LWS_CALLBACK_ESTABLISHED: relay.page = wsi; return 0;
    case LWS_CALLBACK_RECEIVE: return write(relay.door, in, len) == static_cast<ssize_t>(len) ? 0 : -1;
    case LWS_CALLBACK_RAW_RX_FILE: {
      char bytes[4096];
      const ssize_t count = read(relay.door, bytes, sizeof bytes);
      if (count <= 0) return -1;
      relay.toPage.assign(LWS_PRE, '\0');
      relay.toPage.append(bytes, static_cast<size_t>(count));
      if (relay.page != nullptr) lws_callback_on_writable(relay.page);
      return 0;
    }
    case LWS_CALLBACK_SERVER_WRITEABLE:
      if (relay.toPage.size() > LWS_PRE) {
        lws_write(wsi, reinterpret_cast<unsigned char*>(relay.toPage.data()) + LWS_PRE,
                  relay.toPage.size() - LWS_PRE, LWS_WRITE_TEXT);
        relay.toPage.clear();
      }
      return 0;
    default: return lws_callback_http_dummy(wsi, reason, user, in, len);
  }
}

lws_protocols kRelayProtocols[] = {
    {"http", RelayCallback, 0, 4096, 0, nullptr, 0},
    {"relay", RelayCallback, 0, 4096, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

Figures MeasureFloor() {
  int sockets[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets);
  int ports[2];
  if (pipe(ports) != 0) return {};
  const pid_t server = fork();
  if (server == 0) {
    close(sockets[0]);
    relay.door = sockets[1];
    lws_set_log_level(LLL_ERR, nullptr);
    lws_context_creation_info info{};
    info.port = 0;
    info.iface = "127.0.0.1";
    info.protocols = kRelayProtocols;
    info.gid = info.uid = -1;
    info.options = LWS_SERVER_OPTION_DISABLE_IPV6;
    lws_context* context = lws_create_context(&info);
    lws_sock_file_fd_type descriptor;
    descriptor.filefd = relay.door;
    relay.doorWsi = lws_adopt_descriptor_vhost(lws_get_vhost_by_name(context, "default"), LWS_ADOPT_RAW_FILE_DESC,
                                               descriptor, "relay", nullptr);
    const int port = lws_get_vhost_listen_port(lws_get_vhost_by_name(context, "default"));
    (void)!write(ports[1], &port, sizeof port);
    while (lws_service(context, 0) >= 0) {
    }
    _exit(0);
  }
  close(sockets[1]);
  int port = 0;
  (void)!read(ports[0], &port, sizeof port);
  HeadlessBrowser browser;
  browser.Navigate("http://127.0.0.1:" + std::to_string(port) + "/");
  browser.WaitUntil("document.getElementById('text') !== null");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // its WebSocket is open
  const Figures figures = Measure(
      browser,
      [&] {
        char key;
        (void)!read(sockets[0], &key, 1);
      },
      [&](const std::string& marker) { (void)!write(sockets[0], marker.data(), marker.size()); });
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  close(sockets[0]);
  return figures;
}

using Door = testing::DoorOnSocket;

// Twenty tabs on node 1 and one on the wall.
void OpenPages(HeadlessBrowser& browser, const testing::WebMonitor& web) {
  for (int page = 0; page <= kPages; ++page) {
    if (page > 0) browser.OpenTab();
    browser.Navigate(web.origin + (page < kPages ? "/node/1" : "/") + "?token=" + web.token);
  }
}

struct Idle {
  double monitorPercent = 0, floorPercent = 0;
  long monitorWakeups = 0, floorWakeups = 0;
  double doorsPercent = 0;
};

Idle MeasureIdle() {
  testing::ScratchDirectory scratch("quillbrook-bench");
  const std::string watch = scratch / "watch";
  std::vector<std::unique_ptr<Door>> doors;
  for (int node = 0; node <= 9; ++node) doors.push_back(std::make_unique<Door>(watch, node, "CALLER " + std::to_string(node)));
  for (auto& door : doors) door->AtPause();
  testing::WebMonitor web(watch);
  HeadlessBrowser browser;
  OpenPages(browser, web);
  browser.WaitUntil("document.querySelectorAll('#wall .tile .row').length >= 250", 20000);
  browser.UseTab(0);
  browser.WaitUntil("document.querySelector('#screen').textContent.includes('Press any key')", 20000);
  std::this_thread::sleep_for(std::chrono::seconds(2));

  // The floor: a program blocked in poll() on a socket that nothing writes to.
  int quiet[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, quiet);
  const pid_t floor = fork();
  if (floor == 0) {
    pollfd ready{quiet[1], POLLIN, 0};
    poll(&ready, 1, -1);
    _exit(0);
  }
  const pid_t monitor = web.process->Pid();
  double doorsBefore = 0;
  for (auto& door : doors) doorsBefore += testing::RunSeconds(door->process->Pid());
  const double monitorBefore = testing::RunSeconds(monitor), floorBefore = testing::RunSeconds(floor);
  const long wakeBefore = testing::ContextSwitches(monitor), floorWakeBefore = testing::ContextSwitches(floor);
  constexpr int kSeconds = 10;
  std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
  Idle idle;
  idle.monitorPercent = (testing::RunSeconds(monitor) - monitorBefore) / kSeconds * 100;
  idle.floorPercent = (testing::RunSeconds(floor) - floorBefore) / kSeconds * 100;
  idle.monitorWakeups = testing::ContextSwitches(monitor) - wakeBefore;
  idle.floorWakeups = testing::ContextSwitches(floor) - floorWakeBefore;
  double doorsAfter = 0;
  for (auto& door : doors) doorsAfter += testing::RunSeconds(door->process->Pid());
  idle.doorsPercent = (doorsAfter - doorsBefore) / kSeconds * 100;
  kill(floor, SIGTERM);
  waitpid(floor, nullptr, 0);
  for (auto& door : doors) door->line->SendAll("x");
  for (auto& door : doors) door->process->Wait();
  return idle;
}

struct Drawing {
  double exitMs = 0, lastByteMs = 0;
  size_t bytes = 0;
};

// A door drawing a long display file and ending, timed from its start.
Drawing Draw(const std::string& watch, const std::string& header) {
  Door door(watch, 1, "ADA BYRON", header, false);
  Drawing drawing;
  std::string received;
  char bytes[65536];
  for (;;) {
    const ssize_t count = read(door.line->fd(), bytes, sizeof bytes);
    if (count <= 0) break;
    received.append(bytes, static_cast<size_t>(count));
    drawing.lastByteMs = std::chrono::duration<double, std::milli>(Steady::now() - door.started).count();
  }
  door.process->Wait();
  drawing.exitMs = std::chrono::duration<double, std::milli>(Steady::now() - door.started).count();
  drawing.bytes = received.size();
  return drawing;
}

struct DoorWork {
  Drawing alone, watched;
};

DoorWork MeasureDoorWork() {
  std::string header;
  for (int line = 1; line <= 20000; ++line) {
    header += "\x1b[" + std::to_string(31 + line % 7) + "mline " + std::to_string(line) + " of the long header\r\n";
  }
  testing::ScratchDirectory scratch("quillbrook-bench");
  const std::string alone = scratch / "alone", watched = scratch / "watched";
  std::filesystem::create_directories(watched);
  testing::WebMonitor web(watched);
  HeadlessBrowser browser;
  OpenPages(browser, web);
  std::vector<double> aloneExit, aloneLast, watchedExit, watchedLast;
  size_t aloneBytes = 0, watchedBytes = 0;
  for (int run = 0; run < 7; ++run) {
    const Drawing a = Draw(alone, header);
    aloneExit.push_back(a.exitMs);
    aloneLast.push_back(a.lastByteMs);
    aloneBytes = a.bytes;
    const Drawing w = Draw(watched, header);
    watchedExit.push_back(w.exitMs);
    watchedLast.push_back(w.lastByteMs);
    watchedBytes = w.bytes;
  }
  return {{testing::Median(aloneExit), testing::Median(aloneLast), aloneBytes},
          {testing::Median(watchedExit), testing::Median(watchedLast), watchedBytes}};
}

}  // namespace

int main() {
  signal(SIGPIPE, SIG_IGN);
  if (HeadlessBrowser::Program().empty()) {
    std::printf("chromium is not installed\n");
    return 1;
  }
  const Figures floor = MeasureFloor();
  const Figures web = MeasureWebView();
  std::printf("%-8s %12s %12s %8s\n", "latency", "web view ms", "floor ms", "ratio");
  std::printf("%-8s %12.3f %12.3f %8.2f\n", "key", web.keyMs, floor.keyMs, web.keyMs / floor.keyMs);
  std::printf("%-8s %12.3f %12.3f %8.2f\n", "screen", web.screenMs, floor.screenMs, web.screenMs / floor.screenMs);
  std::printf("medians of %d samples each; goals: key under 50 ms, screen under 100 ms\n\n", kSamples);

  const Idle idle = MeasureIdle();
  std::printf("ten doors at their pause, %d pages on node 1 and the wall, 10 s of nothing changing:\n", kPages);
  std::printf("  web view   %6.3f %% of a core, %ld wake-ups\n", idle.monitorPercent, idle.monitorWakeups);
  std::printf("  floor      %6.3f %% of a core, %ld wake-ups (a program blocked in poll())\n", idle.floorPercent,
              idle.floorWakeups);
  std::printf("  the ten doors together %.3f %% of a core; goal: the web view under 1 %%\n\n", idle.doorsPercent);

  const DoorWork work = MeasureDoorWork();
  std::printf("a door drawing a 20000-line display file to its caller, medians of 7 runs:\n");
  std::printf("  %-34s %10s %14s %10s\n", "", "exit ms", "last byte ms", "bytes");
  std::printf("  %-34s %10.1f %14.1f %10zu\n", "unwatched", work.alone.exitMs, work.alone.lastByteMs, work.alone.bytes);
  std::printf("  %-34s %10.1f %14.1f %10zu\n", "watched by 20 pages and the wall", work.watched.exitMs,
              work.watched.lastByteMs, work.watched.bytes);
  std::printf("  ratio %.2f (exit), %.2f (last byte)\n", work.watched.exitMs / work.alone.exitMs,
              work.watched.lastByteMs / work.alone.lastByteMs);
  return 0;
}
