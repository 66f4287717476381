// The door binary with its node watched: a caller on a standard I/O line (a
// socketpair), quillbrook-monitor in a real terminal, monitor directories
// and peers that must be refused.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <thread>

#include "platform/monitor/monitor_protocol.h"
#include "platform/monitor/monitor_socket_linux.h"
#include "support/caller_end.h"
#include "support/control_free.h"
#include "support/door_in_pane.h"
#include "support/fresh_minute.h"
#include "support/process_usage.h"
#include "support/pty_pair.h"
#include "support/remote_call_home.h"
#include "support/run_binary.h"
#include "support/tcp_connection.h"
#include "support/test_text.h"
#include "support/tmux_pane.h"
#include "support/within.h"

namespace quillbrook {
namespace {

using tmux_test::TmuxPane;
namespace wire = monitor_wire;
using Steady = std::chrono::steady_clock;

using testing::Within;

std::string RunCommand(const std::string& command) {
  const testing::BinaryRun run = testing::RunShell(command + " 2>&1");
  return run.output + "rc=" + std::to_string(run.exitCode);
}

class WatchedNode : public testing::RemoteCallHome {
 protected:
  WatchedNode() { environment["QUILLBROOK_MONITOR_DIR"] = watch; }
  // The door with its caller on standard I/O, or on descriptor 5 so that its
  // local screen is a transcript the test reads.
  // asUser: setpriv's options that run the door as another user.
  std::unique_ptr<testing::DoorProcess> StartDoor(bool callerOnStandardIo,
                                                  const std::vector<std::string>& asUser = {}) {
    int sockets[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
    environment["QUILLBROOK_COM1"] = callerOnStandardIo ? "stdio" : "fd:5";
    testing::DoorStart start = Start();
    if (!asUser.empty()) {
      start.arguments.insert(start.arguments.begin(), start.program);
      start.arguments.insert(start.arguments.begin(), asUser.begin(), asUser.end());
      start.program = "/usr/bin/setpriv";
    }
    if (callerOnStandardIo) {
      start.standardInput = sockets[1];
      start.standardOutput = sockets[1];
    } else {
      start.inherited = {{5, sockets[1]}};
    }
    auto door = std::make_unique<testing::DoorProcess>(start);
    close(sockets[1]);
    caller = std::make_unique<testing::CallerEnd>(sockets[0]);
    return door;
  }
  std::string Monitor(const std::string& arguments, const std::string& asUser = "") {
    return RunCommand(asUser + " env QUILLBROOK_MONITOR_DIR='" + watch + "' '" QUILLBROOK_MONITOR_BINARY "' " +
               arguments);
  }
  bool PaneShows(TmuxPane& pane, const std::string& text) {
    return Within(5000, [&] { return pane.Capture().find(text) != std::string::npos; });
  }
  // The door's listener and the connections it accepted, as the kernel lists them.
  int SocketLines() const {
    std::ifstream table("/proc/net/unix");
    int lines = 0;
    for (std::string line; std::getline(table, line);) {
      if (line.size() > watch.size() && line.compare(line.size() - watch.size() - 6, std::string::npos, watch + "/node1") == 0) ++lines;
    }
    return lines;
  }
  bool SocketThere() const {
    struct stat status {};
    return lstat((watch + "/node1").c_str(), &status) == 0;
  }

  std::string BbsHome() const { return home / "BBS"; }
  // Reads from the descriptor until it ends or the time is up.
  static std::string ReadToEnd(int fd, int timeoutMs = 10000) {
    std::string read;
    Within(timeoutMs, [&] {
      pollfd ready{fd, POLLIN, 0};
      if (poll(&ready, 1, 10) <= 0) return false;
      char buffer[4096];
      const ssize_t count = ::read(fd, buffer, sizeof buffer);
      if (count <= 0) return true;
      read.append(buffer, static_cast<size_t>(count));
      return false;
    });
    return read;
  }
  static size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }

  std::string watch = home / "watch";
  std::unique_ptr<testing::CallerEnd> caller;
};

TEST_F(WatchedNode, MonitorInATerminalSeesTheReportAndTheBarAndItsHotKeysWork) {
  if (!TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
  // A socket left by a door that died is in the way; the door replaces it.
  ASSERT_EQ(mkdir(watch.c_str(), 0700), 0);
  {
    const int dead = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s/node1", watch.c_str());
    ASSERT_EQ(bind(dead, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(dead);
  }
  testing::WaitForAFreshMinute();  // the minute given below is seen on the bar as it is
  auto door = StartDoor(true);
  ASSERT_TRUE(caller->ReadUntil("Press a key...")) << caller->received;
  const std::string report = caller->received;

  const std::string listing = Monitor("");
  EXPECT_NE(listing.find("   1  SAMPLE CALLER"), std::string::npos) << listing;
  EXPECT_NE(listing.find("waiting for a key"), std::string::npos) << listing;
  EXPECT_NE(listing.find("  Quillbrook Sample BBS (" + BbsHome() + ")\n"), std::string::npos) << listing;

  TmuxPane pane;
  ASSERT_TRUE(pane.Start("QUILLBROOK_MONITOR_DIR='" + watch + "' '" QUILLBROOK_MONITOR_BINARY
                         "' 1; echo $? >rc; touch done; exec sleep 60"));
  ASSERT_TRUE(PaneShows(pane, "Main Board")) << pane.Capture();
  EXPECT_TRUE(PaneShows(pane, "Press a key..."));
  // Which door this is: one line first, up in the scrollback now.
  EXPECT_NE(pane.History().find("node 1 of Quillbrook Sample BBS (" + BbsHome() + "): SAMPLE CALLER\n"),
            std::string::npos)
      << pane.History();
  // The status bar, which only the monitor shows when the caller is on
  // standard I/O, names the node the same way while a monitor watches.
  EXPECT_TRUE(pane.WaitForRowWith(0, " node 1 of Quillbrook Sample BBS (")) << pane.Capture();
  EXPECT_TRUE(pane.WaitForRowWith(0, "): SAMPLE CALLER")) << pane.Capture();
  EXPECT_TRUE(pane.WaitForRowWith(1, " Baud rate ")) << pane.Capture();
  caller->ReadUntil("(nothing more)", 200);
  EXPECT_EQ(caller->received, report);  // the caller sees nothing of the monitor

  const int given = DropFileOnDisk().Integer(drop_field::kMinutesLeft);
  pane.SendKeys({"Up"});  // a minute more, seen on the monitor's bar
  EXPECT_TRUE(pane.WaitForRowWith(1, "Time left " + std::to_string(given + 1))) << pane.Capture();
  pane.SendKeys({"M-h"});  // hang up
  EXPECT_EQ(door->Wait(), 0);
  ASSERT_TRUE(pane.WaitForFile("done"));
  EXPECT_EQ(pane.ReadFile("rc"), "0\n");
  EXPECT_TRUE(PaneShows(pane, "node 1 ended (exit code 0)")) << pane.Capture();
  int16_t left = DropFileOnDisk().Integer(drop_field::kMinutesLeft);
  EXPECT_TRUE(left == given + 1 || left == given) << left;  // a minute may have gone by
  EXPECT_FALSE(SocketThere());
  EXPECT_EQ(Monitor(""), "No node is running.\nrc=0");
}

// A long phase (the tally of a log without end here) is watched as a wait
// is: a listing says what the node is doing, a monitor that attaches gets
// the screen, and the text printed before the tally reaches a TCP caller
// while the tally runs.
TEST_F(WatchedNode, ALongTallyIsListedWatchedAndShownToItsCaller) {
  bbs_home::WriteSizedFile(home / "BBS/bramblix.dat", size_t{20} << 30);  // sparse: NUL records
  testing::TcpConnection tcp;
  ASSERT_TRUE(tcp.Connected());
  environment["QUILLBROOK_COM1"] = "fd:5";
  testing::DoorStart start = Start();
  start.inherited = {{5, tcp.bbs}};
  testing::DoorProcess door(start);
  close(tcp.bbs);
  tcp.bbs = -1;
  testing::CallerEnd tcpCaller(tcp.TakeCaller());
  ASSERT_TRUE(tcpCaller.ReadUntil("Counting...")) << tcpCaller.received;

  const std::string listing = Monitor("");
  EXPECT_NE(listing.find("   1  SAMPLE CALLER"), std::string::npos) << listing;
  EXPECT_NE(listing.find("  report  "), std::string::npos) << listing;

  // quillbrook-monitor on a terminal of its own.
  testing::PtyPair terminal = testing::OpenTerminal();
  const pid_t monitor = fork();
  if (monitor == 0) {
    testing::TakeTerminal(terminal);
    setenv("QUILLBROOK_MONITOR_DIR", watch.c_str(), 1);
    execl(QUILLBROOK_MONITOR_BINARY, QUILLBROOK_MONITOR_BINARY, "1", nullptr);
    _exit(127);
  }
  testing::LineEnd screen(terminal.master);
  EXPECT_TRUE(screen.ReadUntil("Counting...")) << screen.received;
  EXPECT_EQ(waitpid(door.Pid(), nullptr, WNOHANG), 0);  // still tallying
  door.Signal(SIGTERM);
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_TRUE(screen.ReadUntil("node 1 ended (exit code 0)")) << screen.received;
  int status = -1;
  waitpid(monitor, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(WatchedNode, CtrlBracketDetachesAndTheCallGoesOn) {
  if (!TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
  auto door = StartDoor(true);
  ASSERT_TRUE(caller->ReadUntil("Press a key..."));
  TmuxPane pane;
  ASSERT_TRUE(pane.Start("QUILLBROOK_MONITOR_DIR='" + watch + "' '" QUILLBROOK_MONITOR_BINARY
                         "' 1; echo $? >rc; touch done; exec sleep 60"));
  ASSERT_TRUE(PaneShows(pane, "Press a key..."));
  pane.SendKeys({"C-]"});
  ASSERT_TRUE(pane.WaitForFile("done"));
  EXPECT_TRUE(PaneShows(pane, "detached from node 1"));
  EXPECT_NE(Monitor("").find("   1  SAMPLE CALLER"), std::string::npos);  // still running
  caller->Send("\r");
  EXPECT_EQ(door->Wait(), 0);
  ExpectMinutesWrittenBack();
}

TEST_F(WatchedNode, SignalEndsTellTheMonitorAndTakeTheSocket) {
  for (const auto& [signal, exitCode] : {std::pair{SIGTERM, 0}, std::pair{SIGHUP, 99}}) {
    SCOPED_TRACE(signal);
    auto door = StartDoor(false);
    ASSERT_TRUE(caller->ReadUntil("Press a key..."));
    ASSERT_TRUE(SocketThere());
    // The monitor's output goes to a file, so that the door is signalled
    // only once the monitor has said that it is attached.
    const std::string shown = home / ("monitor-" + std::to_string(signal) + ".txt");
    std::string rc;
    std::thread watcher([&] { rc = Monitor("1 >'" + shown + "'"); });
    ASSERT_TRUE(Within(5000, [&] { return testing::ReadFileBytes(shown).find("node 1 of ") != std::string::npos; }))
        << testing::ReadFileBytes(shown);
    door->Signal(signal);
    EXPECT_EQ(door->Wait(), exitCode);
    watcher.join();
    const std::string told = testing::ReadFileBytes(shown) + rc;
    EXPECT_NE(told.find("node 1 ended (exit code " + std::to_string(exitCode) + ")\nrc=0"), std::string::npos)
        << told;
    EXPECT_FALSE(SocketThere());
  }
}

TEST_F(WatchedNode, UnfitMonitorDirectoryIsRefusedAndTheCallerStillServed) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* why;
  };
  const std::string real = home.MakeDirectory("real");
  const Case cases[] = {
      {"open to everyone", [](const std::string& w) { mkdir(w.c_str(), 0700); chmod(w.c_str(), 0777); },
       "is open to group or others"},
      {"a symlink", [&](const std::string& w) { (void)!symlink(real.c_str(), w.c_str()); }, "is a symlink"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    watch = home / (std::string("watch-") + (c.name[0] == 'a' ? "link" : "open"));
    environment["QUILLBROOK_MONITOR_DIR"] = watch;
    c.make(watch);
    auto door = StartDoor(false);
    ASSERT_TRUE(caller->ReadUntil("Press a key...")) << caller->received;
    ASSERT_TRUE(door->WaitForOutput(c.why)) << door->output;
    EXPECT_NE(door->output.find("No node monitor: monitor directory " + watch), std::string::npos);
    caller->Send("\r");
    EXPECT_EQ(door->Wait(), 0);
  }
  EXPECT_EQ(access((real + "/node1").c_str(), F_OK), -1);  // nothing was put through the link
}

TEST_F(WatchedNode, MonitorOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the monitor as uid 65534";
  auto door = StartDoor(false);
  ASSERT_TRUE(caller->ReadUntil("Press a key..."));
  // With the right to pass any file permission it reaches the socket; the
  // door still knows it for another user by its credentials.
  const std::string privileged = Monitor(
      "1", "setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=+dac_override "
           "--ambient-caps=+dac_override");
  EXPECT_EQ(privileged, "refused: node 1 serves its own user only\nrc=1");
  // Its listing shows the node as refusing, not as not running.
  const std::string listed = Monitor(
      "", "setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=+dac_override "
          "--ambient-caps=+dac_override");
  EXPECT_NE(listed.find("   1  (refused: node 1 serves its own user only)\nrc=0"), std::string::npos) << listed;
  ASSERT_TRUE(door->WaitForOutput("Node monitor refused: a monitor of uid 65534 is not this door's user"))
      << door->output;
  // Without it, the directory itself keeps it out.
  const std::string plain = Monitor("1", "setpriv --reuid=65534 --regid=65534 --clear-groups");
  EXPECT_NE(plain.find("Permission denied\nrc=1"), std::string::npos) << plain;
  EXPECT_NE(Monitor("").find("   1  SAMPLE CALLER"), std::string::npos);  // root's own monitor is served
  caller->Send("\r");
  EXPECT_EQ(door->Wait(), 0);
}

// A door run as the BBS's own user, as the socket-activated units run it:
// root's monitor lists and attaches its node in that user's monitor
// directory; a third user's monitor refuses the directory, and the door
// refuses the third user even where the directory lets it through.
TEST_F(WatchedNode, RootWatchesTheNodeOfADoorOfAnotherUserAndAThirdUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the door and a monitor as other users";
  const std::string bbsUser = "54321", thirdUser = "54322";
  std::filesystem::path top = home.path();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
    ASSERT_EQ(lchown(entry.path().c_str(), 54321, 54321), 0) << entry.path();
  }
  ASSERT_EQ(chown(top.c_str(), 54321, 54321), 0);
  auto door = StartDoor(false, {"--reuid=" + bbsUser, "--regid=" + bbsUser, "--clear-groups"});
  ASSERT_TRUE(caller->ReadUntil("Press a key...")) << caller->received << door->output;
  struct stat made {};
  ASSERT_EQ(stat(watch.c_str(), &made), 0);
  ASSERT_EQ(made.st_uid, 54321u);  // the door's own directory, not root's

  const std::string listed = Monitor("");
  EXPECT_NE(listed.find("   1  SAMPLE CALLER"), std::string::npos) << listed;
  EXPECT_NE(listed.find("rc=0"), std::string::npos) << listed;
  testing::DoorStart attach;
  attach.program = QUILLBROOK_MONITOR_BINARY;
  attach.arguments = {"1"};
  attach.environment = {{"QUILLBROOK_MONITOR_DIR", watch}};
  attach.currentDirectory = "/";
  testing::DoorProcess monitor(attach);
  ASSERT_TRUE(monitor.WaitForOutput("node 1 of ")) << monitor.output;

  const std::string passAnyFile = " --inh-caps=+dac_override --ambient-caps=+dac_override";
  const std::string third = "setpriv --reuid=" + thirdUser + " --regid=" + thirdUser + " --clear-groups";
  EXPECT_EQ(Monitor("", third + passAnyFile), "quillbrook-monitor: monitor directory " + watch +
                                                  " belongs to another user\nrc=1");
  // Straight to the socket, past any monitor's own rules: the door says no.
  const std::string straight =
      RunCommand(third + passAnyFile + " socat -t 2 - UNIX-CONNECT:" + watch + "/node1 </dev/null");
  EXPECT_NE(straight.find("serves its own user only"), std::string::npos) << straight;
  EXPECT_TRUE(door->WaitForOutput("Node monitor refused: a monitor of uid " + thirdUser + " is not this door's user"))
      << door->output;

  caller->Send("\r");
  EXPECT_EQ(door->Wait(), 0);
  EXPECT_EQ(monitor.Wait(), 0) << monitor.output;
  EXPECT_NE(monitor.output.find("node 1 ended (exit code 0)"), std::string::npos) << monitor.output;
}

// Two BBS homes of one user share a monitor directory: the door that comes
// second runs unwatched and says whose door holds its node, once on its
// screen and once on standard error when that is somewhere else; a second
// door of the same home is told it is a second call. The holder goes on.
TEST_F(WatchedNode, ADoorOnANodeHeldByAnotherDoorSaysWhoseItIs) {
  auto holder = StartDoor(true);
  ASSERT_TRUE(caller->ReadUntil("Press a key...")) << caller->received;
  testing::ReportHome other;
  struct Case {
    const char* name;
    testing::DoorStart start;
    bool errorApart;
    std::string says;
  };
  testing::DoorStart secondCall = Start({"-N1", "-L"});
  secondCall.environment.erase("QUILLBROOK_COM1");
  const std::string ofOtherHome = "No node monitor: node 1 is held by a door of another BBS home, " + BbsHome() +
                                  ", in the monitor directory " + watch + "; give each BBS its own QUILLBROOK_MONITOR_DIR";
  const Case cases[] = {
      {"another home, standard error apart", other.Start(), true, ofOtherHome},
      {"another home, standard error with the screen", other.Start(), false, ofOtherHome},
      {"a second call of this home", secondCall, false,
       "No node monitor: node 1 is held by another door of this BBS home, " + BbsHome() +
           ", in the monitor directory " + watch + " (QUILLBROOK_MONITOR_DIR): a second call on one node"},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    c.start.environment["QUILLBROOK_MONITOR_DIR"] = watch;
    int error[2] = {-1, -1};
    if (c.errorApart) {
      ASSERT_EQ(pipe2(error, O_CLOEXEC), 0);
      c.start.standardError = error[1];
    }
    testing::DoorProcess second(c.start);
    if (c.errorApart) close(error[1]);
    ASSERT_TRUE(second.WaitForOutput(c.says)) << second.output;
    second.Signal(SIGTERM);  // a local call of this home waits at its closing pause
    EXPECT_EQ(second.Wait(), 0);
    const std::string& transcript = second.output;
    EXPECT_EQ(Count(transcript, c.says), 1u) << transcript;
    if (c.errorApart) {
      EXPECT_EQ(ReadToEnd(error[0]), "quillbrook: " + c.says + "\n");
      close(error[0]);
    }
  }
  const std::string listing = Monitor("");
  EXPECT_NE(listing.find("   1  SAMPLE CALLER"), std::string::npos) << listing;
  EXPECT_NE(listing.find("(" + BbsHome() + ")"), std::string::npos) << listing;
  caller->Send("\r");
  EXPECT_EQ(holder->Wait(), 0);
  EXPECT_FALSE(SocketThere());
}

// Something that holds a node's socket as no door of ours would: it never
// accepts (no answer), or it answers every connection with `answer`, at
// once or one byte every `byteEveryMs`.
class ScriptedHolder {
 public:
  ScriptedHolder(const std::string& path, std::string answer, int byteEveryMs = 0)
      : path_(path), answer_(std::move(answer)), byteEvery_(byteEveryMs) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    unlink(path.c_str());
    listening_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 16) == 0;
    if (listening_ && !answer_.empty()) server_ = std::thread([this] { Serve(); });
  }
  ~ScriptedHolder() {
    stop_ = true;
    if (server_.joinable()) server_.join();
    close(fd_);
    unlink(path_.c_str());
  }
  bool Listening() const { return listening_; }

 private:
  struct Peer {
    int fd;
    size_t sent = 0;
    Steady::time_point nextAt;
  };
  void Serve() {
    std::vector<Peer> peers;
    while (!stop_) {
      pollfd ready{fd_, POLLIN, 0};
      poll(&ready, 1, 20);
      const auto now = Steady::now();
      for (int peer; (peer = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) peers.push_back({peer, 0, now});
      for (Peer& peer : peers) {
        if (peer.sent == answer_.size() || now < peer.nextAt) continue;
        const size_t count = byteEvery_ > 0 ? 1 : answer_.size();
        if (send(peer.fd, answer_.data() + peer.sent, count, MSG_NOSIGNAL | MSG_DONTWAIT) > 0) peer.sent += count;
        peer.nextAt = now + std::chrono::milliseconds(byteEvery_);
      }
    }
    for (Peer& peer : peers) close(peer.fd);
  }

  std::string path_;
  std::string answer_;
  int byteEvery_;
  int fd_ = -1;
  bool listening_ = false;
  std::atomic<bool> stop_{false};
  std::thread server_;
};

// A door stopped by its BBS (whose queue of connections has filled, so
// that a connect waits), a process that holds the node's socket and never
// accepts, one that trickles a byte every 0.9 seconds: a new door on
// the node greets its caller within 1.5 seconds and runs unwatched, saying
// so; the sysop's listing ends within 2 seconds and shows the node as not
// answering.
TEST_F(WatchedNode, AStuckHolderNeverKeepsANewDoorOrTheListingWaiting) {
  ASSERT_EQ(mkdir(watch.c_str(), 0700), 0);
  const std::string path = watch + "/node1";
  // A case that fails stops there; the next one runs all the same.
  const auto expectNoWait = [&](const std::string& kind) {
    SCOPED_TRACE(kind);
    std::unique_ptr<testing::DoorProcess> stopped;
    std::unique_ptr<testing::CallerEnd> stoppedCaller;
    std::unique_ptr<ScriptedHolder> holder;
    std::vector<int> queued;
    if (kind == "a stopped door") {
      stopped = StartDoor(true);
      ASSERT_TRUE(caller->ReadUntil("Press a key...")) << caller->received;
      stoppedCaller = std::move(caller);
      ASSERT_TRUE(SocketThere());
      stopped->Signal(SIGSTOP);
      // The stop takes effect when the scheduler gets to the door: only a
      // door that is stopped leaves the connections queued.
      ASSERT_TRUE(testing::Within(5000, [&] { return testing::ProcessState(stopped->Pid()) == 'T'; }));
      for (int fd; (fd = ConnectToSocketPath(path, SocketWaits::kNonBlocking)) >= 0;) queued.push_back(fd);
      ASSERT_EQ(errno, EAGAIN);
    } else {
      holder = kind == "a holder that trickles"
                   ? std::make_unique<ScriptedHolder>(path, wire::EncodeGreeting('1'), 900)
                   : std::make_unique<ScriptedHolder>(path, "");
      ASSERT_TRUE(holder->Listening());
    }

    const auto started = Steady::now();
    auto door = StartDoor(false);  // the local screen a transcript, for the line of the held node
    ASSERT_TRUE(caller->ReadUntil("Welcome back")) << caller->received;
    EXPECT_LT(Steady::now() - started, std::chrono::milliseconds(1500));
    const auto listed = Steady::now();
    const std::string listing = Monitor("");
    EXPECT_LT(Steady::now() - listed, std::chrono::seconds(2));
    EXPECT_NE(listing.find("   1  (busy, not answering)\nrc=0"), std::string::npos) << listing;
    ASSERT_TRUE(caller->ReadUntil("Press a key...")) << caller->received;
    caller->Send("\r");
    EXPECT_EQ(door->Wait(), 0);
    EXPECT_NE(door->output.find("No node monitor: node 1 is held by another door, which does not say its BBS home"),
              std::string::npos)
        << door->output;

    for (int fd : queued) close(fd);
    if (stopped) {
      stopped->Signal(SIGCONT);
      stoppedCaller->Send("\r");
      EXPECT_EQ(stopped->Wait(), 0);
    }
    holder.reset();
    EXPECT_FALSE(SocketThere());
  };
  for (const char* kind : {"a stopped door", "a holder that never accepts", "a holder that trickles"}) expectNoWait(kind);
}

// A caller's name chosen at sign-up, a board name and a BBS home that would
// retitle and clear the sysop's terminal (OSC, BEL, CSI, the C1 CSI, a
// byte that is no UTF-8): the listing and the attach title show them as
// text, CP437 letters as UTF-8, and not one control byte reaches the
// sysop's terminal.
TEST_F(WatchedNode, HostileNamesReachTheListingAndTheAttachTitleAsText) {
  drop.SetText(drop_field::kUserName, "EVIL\x1b]2;PWN\x07\x1b[2J\x9b\x82");
  WriteDropFile();
  SystemConfigRecord config = bbs_home::SampleSystemConfig();
  config.SetText(config_field::kBoardName, "BOARD\x1b]0;X\x07");
  bbs_home::WriteRecords(home / "BBS/EXPRESS.CF1", std::vector{config});
  const std::string homeName = "B\x1b[2J\xff";
  ASSERT_EQ(symlink((home / "BBS").c_str(), (home / homeName).c_str()), 0);
  environment["PCEXPRESS"] = "C:\\" + homeName;
  auto door = StartDoor(true);
  ASSERT_TRUE(caller->ReadUntil("Press a key...")) << caller->received;

  const std::string name = "EVIL\xE2\x90\x9B]2;PWN\xE2\x90\x87\xE2\x90\x9B[2J\xC2\xA2\xC3\xA9";
  const std::string board = "BOARD\xE2\x90\x9B]0;X\xE2\x90\x87";
  const std::string shownHome = home / "B\xE2\x90\x9B[2J\xEF\xBF\xBD";
  const std::string listing = Monitor("");
  EXPECT_EQ(testing::ControlsIn(listing, "\n"), "");
  EXPECT_NE(listing.find("   1  " + name + "  "), std::string::npos) << listing;
  EXPECT_NE(listing.find(board + " (" + shownHome + ")\n"), std::string::npos) << listing;

  testing::DoorStart attach;
  attach.program = QUILLBROOK_MONITOR_BINARY;
  attach.arguments = {"1"};
  attach.environment = {{"QUILLBROOK_MONITOR_DIR", watch}};
  attach.currentDirectory = home / "DOOR";
  testing::DoorProcess monitor(attach);
  ASSERT_TRUE(monitor.WaitForOutput("\n")) << monitor.output;
  const std::string title = monitor.output.substr(0, monitor.output.find('\n'));
  EXPECT_EQ(title, "node 1 of " + board + " (" + shownHome + "): " + name);
  EXPECT_EQ(testing::ControlsIn(title), "");
  caller->Send("\r");
  EXPECT_EQ(door->Wait(), 0);
  EXPECT_EQ(monitor.Wait(), 0);
}

// A peer on the node's socket that says hostile things: its refusal in the
// listing and at an attach, and the BBS home it names in the line a new
// door on the node writes to standard error, come out as text.
TEST_F(WatchedNode, AHostilePeersWordsReachTheSysopAsText) {
  ASSERT_EQ(mkdir(watch.c_str(), 0700), 0);
  const std::string path = watch + "/node1";
  const std::string hostile = "\x1b]2;PWN\x07\xc2\x9b" "2J\xff";
  const std::string shown = "\xE2\x90\x9B]2;PWN\xE2\x90\x87\xEF\xBF\xBD" "2J\xEF\xBF\xBD";
  {
    std::string refusal = wire::EncodeGreeting('1');
    wire::AppendMessage(refusal, wire::kRefused, hostile);
    ScriptedHolder holder(path, refusal);
    ASSERT_TRUE(holder.Listening());
    const std::string listing = Monitor("");
    EXPECT_EQ(testing::ControlsIn(listing, "\n"), "");
    EXPECT_NE(listing.find("   1  (" + shown + ")\n"), std::string::npos) << listing;
    const std::string attached = Monitor("1 </dev/null");
    EXPECT_EQ(attached, shown + "\nrc=1");
  }
  wire::NodeStatus theirs;
  theirs.node = 1;
  theirs.home = "/srv/" + hostile;
  std::string answer = wire::EncodeGreeting('1');
  wire::AppendMessage(answer, wire::kStatus, wire::EncodeStatus(theirs));
  wire::AppendMessage(answer, wire::kIdentity, wire::EncodeIdentity(theirs));
  ScriptedHolder holder(path, answer);
  ASSERT_TRUE(holder.Listening());
  const std::string errorPath = home / "stderr.txt";
  environment["QUILLBROOK_COM1"] = "stdio";
  testing::DoorStart start = Start();
  start.standardError = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int sockets[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
  start.standardInput = start.standardOutput = sockets[1];
  testing::DoorProcess door(start);
  close(sockets[1]);
  testing::CallerEnd doorCaller(sockets[0]);
  ASSERT_TRUE(doorCaller.ReadUntil("Press a key...")) << doorCaller.received;
  doorCaller.Send("\r");
  EXPECT_EQ(door.Wait(), 0);
  close(start.standardError);
  const std::string errors = testing::ReadFileBytes(errorPath);
  EXPECT_EQ(testing::ControlsIn(errors, "\n"), "");
  EXPECT_NE(errors.find("is held by a door of another BBS home, /srv/" + shown + ", in the monitor directory"),
            std::string::npos)
      << errors;
}

// Local peers that connect and never greet do not shut the sysop out: the
// listing still finds the node, and each such peer is dropped once its
// 2 seconds are up, by a door that sits in its key wait all along.
TEST_F(WatchedNode, SilentPeersHoldNoPlaceAndGoAfterTwoSeconds) {
  auto door = StartDoor(true);
  ASSERT_TRUE(caller->ReadUntil("Press a key...")) << caller->received;
  std::vector<int> silent;
  for (int i = 0; i < 17; ++i) silent.push_back(ConnectToSocketPath(watch + "/node1", SocketWaits::kBlocking));
  const auto connected = Steady::now();
  for (int fd : silent) ASSERT_GE(fd, 0);
  EXPECT_NE(Monitor("").find("   1  SAMPLE CALLER"), std::string::npos);

  // Each ends: the oldest made room for the newer ones, the rest ran out of time.
  std::vector<bool> ended(silent.size(), false);
  auto lastEnded = Steady::now();
  EXPECT_TRUE(Within(10000, [&] {
    for (size_t i = 0; i < silent.size(); ++i) {
      char byte;
      if (!ended[i] && recv(silent[i], &byte, 1, MSG_DONTWAIT) == 0) {
        ended[i] = true;
        lastEnded = Steady::now();
      }
    }
    return std::find(ended.begin(), ended.end(), false) == ended.end();
  }));
  EXPECT_GE(lastEnded - connected, std::chrono::milliseconds(1500));
  for (int fd : silent) close(fd);
  caller->Send("\r");
  EXPECT_EQ(door->Wait(), 0);
}

// The line that says why the node runs unwatched stays where the sysop can
// read it, whole, although the header clears the screen at once: on the
// status bar of the sysop's terminal, until a hot key.
TEST_F(WatchedNode, ANodeWithoutMonitorSaysSoOnTheStatusBar) {
  if (!TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_EQ(mkdir(watch.c_str(), 0700), 0);
  ASSERT_EQ(chmod(watch.c_str(), 0777), 0);
  for (const char* header : {"DOOR/quillby.ans", "DOOR/quillby.asc"}) home.Write(header, "\x1b[2JThe header\r\n");
  TmuxPane terminal;
  ASSERT_TRUE(terminal.Start(testing::DoorPaneCommand(Start({"-N1", "-L"}), terminal)));
  ASSERT_TRUE(terminal.WaitForText("Press a key...")) << terminal.Capture();
  ASSERT_TRUE(terminal.WaitForText("The header")) << terminal.Capture();
  const std::string said = "No node monitor: monitor directory " + watch + " is open to group or others";
  const std::vector<tmux_test::PaneRow> rows = terminal.Cells();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(TmuxPane::RowText(rows[0]).substr(1) + " " + TmuxPane::RowText(rows[1]).substr(1), said)
      << terminal.Capture();
  terminal.SendKeys({"F1"});  // a hot key puts the page back
  EXPECT_TRUE(terminal.WaitForRowWith(0, "SAMPLE CALLER")) << terminal.Capture();
  terminal.SendKeys({"Enter"});
  EXPECT_EQ(testing::PaneExitCode(terminal), 0);
}

}  // namespace
}  // namespace quillbrook
