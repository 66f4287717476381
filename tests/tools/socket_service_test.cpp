// The systemd units that serve the door on a TCP port, run the way systemd
// runs them: systemd-socket-activate listens on loopback, accepts each call
// and starts the door of the service's ExecStart with the service's
// Environment, the connection as its standard input and output (inetd
// style). The unit's places (/srv/quillbrook, /run/quillbrook) stand for a
// home and a monitor directory of the test's own.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/monitor/monitor_directory.h"
#include "support/caller_end.h"
#include "support/door_process.h"
#include "support/loopback_port.h"
#include "support/remote_call_home.h"
#include "support/run_binary.h"
#include "support/scratch_directory.h"
#include "support/std_regex.h"
#include "support/telnet_caller.h"

namespace quillbrook {
namespace {

using namespace std::string_literals;

constexpr const char* kLauncher = "systemd-socket-activate";
constexpr const char* kUnitHome = "/srv/quillbrook";
// The door's offers on a telnet line: it will echo and suppress go-ahead,
// binary both ways.
const std::string kTelnetOffers = "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFB\x00\xFF\xFD\x00"s;

// A unit file's settings, every value of each key in order; sections,
// comments and blank lines are passed over.
std::multimap<std::string, std::string> UnitSettings(const std::string& name) {
  std::multimap<std::string, std::string> settings;
  std::ifstream unit(std::string(QUILLBROOK_SOURCE_DIR) + "/systemd/" + name);
  for (std::string line; std::getline(unit, line);) {
    const size_t equals = line.find('=');
    if (line.empty() || line[0] == '#' || line[0] == '[' || equals == std::string::npos) continue;
    settings.emplace(line.substr(0, equals), line.substr(equals + 1));
  }
  return settings;
}

std::string Only(const std::multimap<std::string, std::string>& settings, const std::string& key) {
  return settings.count(key) == 1 ? settings.find(key)->second : "";
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream words(text);
  std::vector<std::string> list;
  for (std::string word; words >> word;) list.push_back(word);
  return list;
}

// The text with every place of the unit's put where the test has it.
std::string InPlace(std::string text, const std::map<std::string, std::string>& places) {
  for (const auto& [unitPlace, testPlace] : places) {
    for (size_t at = text.find(unitPlace); at != std::string::npos; at = text.find(unitPlace, at + testPlace.size())) {
      text.replace(at, unitPlace.size(), testPlace);
    }
  }
  return text;
}

// The exit codes of the calls, as the launcher reports them.
std::vector<int> ExitCodes(const std::string& launcherOutput) {
  std::vector<int> codes;
  const std::regex died("died with code ([0-9]+)");
  for (auto match = std::sregex_iterator(launcherOutput.begin(), launcherOutput.end(), died);
       match != std::sregex_iterator(); ++match) {
    codes.push_back(std::stoi((*match)[1]));
  }
  return codes;
}

// The exit codes once that many calls have ended (or what ended within a
// generous bound).
std::vector<int> WaitForCalls(testing::DoorProcess& launcher, size_t calls) {
  for (int wait = 0; wait < 200 && ExitCodes(launcher.output).size() < calls; ++wait) {
    launcher.WaitForOutput("(a text the launcher never says)", 100);
  }
  return ExitCodes(launcher.output);
}

class SocketServiceTest : public testing::RemoteCallHome {
 protected:
  void SetUp() override {
    launcher_ = testing::ProgramPath(kLauncher);
    if (launcher_.empty()) GTEST_SKIP() << kLauncher << " is not installed (package systemd)";
    socket_ = UnitSettings("quillbrook.socket");
    service_ = UnitSettings("quillbrook@.service");
    places_ = {{kUnitHome, home.path()}, {MonitorDirectoryOfTheUnit(), monitorDirectory.path()}};
  }

  // Where the units put the node monitors' sockets: the runtime directory,
  // which the sandbox lets the door write and the sysop's monitor reach.
  std::string MonitorDirectoryOfTheUnit() const { return "/run/" + Only(service_, "RuntimeDirectory"); }

  // The service's Environment=, its places put where the test has them.
  std::map<std::string, std::string> DoorEnvironment(const std::map<std::string, std::string>& places) const {
    std::map<std::string, std::string> variables;
    for (auto [setting, end] = service_.equal_range("Environment"); setting != end; ++setting) {
      for (const std::string& assignment : Words(setting->second)) {
        const size_t equals = assignment.find('=');
        variables[assignment.substr(0, equals)] = InPlace(assignment.substr(equals + 1), places);
      }
    }
    return variables;
  }

  // The door's directory, where systemd starts it: the unit's, or the root
  // directory when it is missing (a WorkingDirectory= of "-" goes on there).
  std::string DoorDirectory() const {
    std::string directory = InPlace(Only(service_, "WorkingDirectory").substr(1), places_);
    return std::filesystem::is_directory(directory) ? directory : "/";
  }

  // The launcher as the units describe it, listening on a free port; empty
  // when it could not listen.
  std::unique_ptr<testing::DoorProcess> StartLauncher(int& port) const {
    const std::vector<std::string> command = Words(Only(service_, "ExecStart"));
    // The port may be taken between the probe and the launcher's bind.
    for (int attempt = 0; attempt < 3; ++attempt) {
      port = testing::FreeLoopbackPort();
      testing::DoorStart start;
      start.program = launcher_;
      start.arguments = {"--listen=127.0.0.1:" + std::to_string(port), "--accept", "--inetd"};
      for (const auto& [name, value] : DoorEnvironment(places_)) start.arguments.push_back("--setenv=" + name + "=" + value);
      start.arguments.push_back(QUILLBROOK_BINARY);
      start.arguments.insert(start.arguments.end(), command.begin() + 1, command.end());
      start.environment = {{"PATH", "/usr/bin:/bin"}, {"QUILLBROOK_MONITOR_DIR", monitorDirectory.path()}};
      start.currentDirectory = DoorDirectory();
      auto launcher = std::make_unique<testing::DoorProcess>(start);
      if (launcher->WaitForOutput("Listening on")) return launcher;
    }
    return nullptr;
  }

  std::string launcher_;
  std::multimap<std::string, std::string> socket_;
  std::multimap<std::string, std::string> service_;
  std::map<std::string, std::string> places_;
  testing::ScratchDirectory monitorDirectory;
};

// The units as a sysop enables them: each connection on loopback to its
// own door, the connection as the caller's telnet line, the node monitors'
// sockets in the runtime directory that the monitor program looks in, and
// the end of every call (a key, a caller who hangs up) a success to
// systemd, with three callers at once.
TEST_F(SocketServiceTest, UnitsServeThreeCallersAtOnceAndEveryEndOfACallIsASuccess) {
  EXPECT_EQ(Only(socket_, "Accept"), "yes");
  EXPECT_EQ(Only(socket_, "ListenStream").rfind("127.0.0.1:", 0), 0u) << Only(socket_, "ListenStream");
  EXPECT_EQ(Only(service_, "StandardInput"), "socket");
  EXPECT_EQ(Only(service_, "StandardOutput"), "socket");
  const std::vector<std::string> command = Words(Only(service_, "ExecStart"));
  ASSERT_FALSE(command.empty());
  ASSERT_EQ(command[0], "quillbrook");
  const std::map<std::string, std::string> unitEnvironment = DoorEnvironment({});
  EXPECT_EQ(unitEnvironment.at("QUILLBROOK_MONITOR_DIR"), MonitorDirectoryOfTheUnit());
  EXPECT_EQ(MonitorDirectoryOfTheUnit(), kSharedMonitorDirectory);
  EXPECT_EQ(Only(service_, "RuntimeDirectoryMode"), "0700");
  EXPECT_EQ(Only(service_, "RuntimeDirectoryPreserve"), "yes");  // one call's end leaves it to the others

  int port = 0;
  std::unique_ptr<testing::DoorProcess> launcher = StartLauncher(port);
  ASSERT_TRUE(launcher);
  std::vector<std::unique_ptr<testing::CallerEnd>> callers;
  for (int call = 0; call < 3; ++call) {
    const int connection = testing::ConnectToLoopback(port);
    ASSERT_GE(connection, 0);
    callers.push_back(std::make_unique<testing::CallerEnd>(connection));
  }
  for (auto& caller : callers) {
    ASSERT_TRUE(caller->ReadUntil("Press a key...")) << caller->received << launcher->output;
    EXPECT_EQ(caller->received.rfind(kTelnetOffers, 0), 0u) << caller->received;
    EXPECT_NE(caller->received.find("Main Board"), std::string::npos) << caller->received;
  }
  callers[0]->Send("x");
  EXPECT_EQ(WaitForCalls(*launcher, 1), std::vector<int>{0}) << launcher->output;
  callers[1]->Close();
  EXPECT_EQ(WaitForCalls(*launcher, 2), (std::vector<int>{0, 99})) << launcher->output;
  callers[2]->Send("x");
  const std::vector<int> codes = WaitForCalls(*launcher, 3);
  EXPECT_EQ(codes.size(), 3u) << launcher->output;
  std::vector<std::string> success = Words(Only(service_, "SuccessExitStatus"));
  success.push_back("0");
  for (int code : codes) {
    EXPECT_NE(std::find(success.begin(), success.end(), std::to_string(code)), success.end())
        << "exit code " << code << " fails the unit";
  }
  ExpectMinutesWrittenBack();
  launcher->Signal(SIGTERM);
  launcher->Wait();
}

// A missing BBS home or door's directory: the caller gets one line, the
// journal (the door's standard error) the reason, where without the "-" of
// the unit's paths systemd would close the connection without a word.
TEST_F(SocketServiceTest, AMissingHomeOrDoorDirectoryGivesTheCallerALineAndTheJournalTheReason) {
  ASSERT_EQ(Only(service_, "WorkingDirectory").rfind("-", 0), 0u);
  for (auto [setting, end] = service_.equal_range("ReadWritePaths"); setting != end; ++setting) {
    for (const std::string& path : Words(setting->second)) EXPECT_EQ(path.rfind("-", 0), 0u) << path;
  }
  const struct {
    const char* missing;  // in the home; empty: the home itself
    std::string caller;   // what the caller gets
    const char* journal;  // on the door's standard error
  } cases[] = {
      {"BBS", "Error: No dropfile found!\r\n", "quillbrook: no drop file: "},
      {"DOOR", kTelnetOffers + "\r\n\x1B[0;37m  QUILLBY.INI not found!\x1B[0;37m\r\n", "quillbrook: no settings file: "},
      {"", "Error: No dropfile found!\r\n", "quillbrook: no drop file: "},
  };
  const std::string kept = home / "kept";
  for (const auto& c : cases) {
    SCOPED_TRACE(*c.missing ? c.missing : "the home");
    if (*c.missing) std::filesystem::rename(home / c.missing, kept);
    places_[kUnitHome] = *c.missing ? home.path() : home / "absent";
    int port = 0;
    std::unique_ptr<testing::DoorProcess> launcher = StartLauncher(port);
    ASSERT_TRUE(launcher);
    testing::CallerEnd caller(testing::ConnectToLoopback(port));
    ASSERT_GE(caller.fd(), 0);
    EXPECT_EQ(WaitForCalls(*launcher, 1), std::vector<int>{0}) << launcher->output;
    caller.ReadUntil("(a text the door never sends)");
    EXPECT_EQ(caller.received, c.caller);
    EXPECT_NE(launcher->output.find(c.journal), std::string::npos) << launcher->output;
    launcher->Signal(SIGTERM);
    launcher->Wait();
    if (*c.missing) std::filesystem::rename(kept, home / c.missing);
  }
}

// The system telnet client calling the units' door goes into character
// mode: one key ends the pause, unechoed.
TEST_F(SocketServiceTest, ATelnetCallerOfTheUnitsIsInCharacterMode) {
  if (!testing::TelnetCallerAvailable()) GTEST_SKIP() << "tmux or telnet is not installed";
  int port = 0;
  std::unique_ptr<testing::DoorProcess> launcher = StartLauncher(port);
  ASSERT_TRUE(launcher);
  testing::CallWithTelnetAndPressOneKey(port, "Press a key...");
  EXPECT_EQ(WaitForCalls(*launcher, 1), std::vector<int>{0}) << launcher->output;
  ExpectMinutesWrittenBack();
  launcher->Signal(SIGTERM);
  launcher->Wait();
}

// systemd's own judgement of the service's sandbox, as the closing note
// quotes it: an exposure of 2.0 or less.
TEST_F(SocketServiceTest, TheServiceIsSandboxedToAnExposureOfTwoOrLess) {
  if (testing::ProgramPath("systemd-analyze").empty()) GTEST_SKIP() << "systemd-analyze is not installed";
  testing::ScratchDirectory units;
  std::filesystem::copy_file(std::string(QUILLBROOK_SOURCE_DIR) + "/systemd/quillbrook@.service",
                             units / "quillbrook@1.service");
  const testing::BinaryRun analysis = testing::RunShell("cd '" + units.path() +
                                                        "' && systemd-analyze security --offline=yes "
                                                        "--threshold=20 ./quillbrook@1.service 2>&1");
  std::smatch figure;
  const std::regex overall("Overall exposure level for quillbrook@1.service: ([0-9.]+)");
  ASSERT_TRUE(std::regex_search(analysis.output, figure, overall)) << analysis.output;
  RecordProperty("exposure", figure[1].str());
  EXPECT_LE(std::stod(figure[1]), 2.0) << analysis.output;
  EXPECT_EQ(analysis.exitCode, 0) << analysis.output;
}

}  // namespace
}  // namespace quillbrook
