// The systemd units that serve the door on a TCP port, run the way systemd
// runs them: systemd-socket-activate listens on loopback, accepts a call and
// starts the door of the service's ExecStart with the service's Environment,
// the connection as its standard input and output (inetd style). A caller
// connects, gets the report, presses a key, and the door ends with 0.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/caller_end.h"
#include "support/door_process.h"
#include "support/remote_call_home.h"
#include "support/scratch_directory.h"

namespace quillbrook {
namespace {

constexpr const char* kLauncher = "systemd-socket-activate";

// The program's path through PATH; empty when it is not there.
std::string ProgramPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream directories(path ? path : "/usr/bin:/bin");
  for (std::string directory; std::getline(directories, directory, ':');) {
    const std::string candidate = directory + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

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

// A loopback port that was free a moment ago.
int FreePort() {
  const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);
  return ntohs(address.sin_port);
}

int ConnectTo(int port) {
  const int caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(caller);
    return -1;
  }
  return caller;
}

class SocketServiceTest : public testing::RemoteCallHome {
 protected:
  void SetUp() override {
    launcher_ = ProgramPath(kLauncher);
    if (launcher_.empty()) GTEST_SKIP() << kLauncher << " is not installed (package systemd)";
    socket_ = UnitSettings("quillbrook.socket");
    service_ = UnitSettings("quillbrook@.service");
  }

  // The launcher as the units describe it; the home's own place stands in
  // for the sysop's (the BBS home, the door's directory).
  testing::DoorStart LauncherStart(int port) const {
    testing::DoorStart start;
    start.program = launcher_;
    start.arguments = {"--listen=127.0.0.1:" + std::to_string(port), "--accept", "--inetd"};
    std::map<std::string, std::string> doorEnvironment;
    for (auto [setting, end] = service_.equal_range("Environment"); setting != end; ++setting) {
      for (const std::string& assignment : Words(setting->second)) {
        const size_t equals = assignment.find('=');
        doorEnvironment[assignment.substr(0, equals)] = assignment.substr(equals + 1);
      }
    }
    for (const auto& [name, value] : environment) doorEnvironment[name] = value;
    doorEnvironment["QUILLBROOK_MONITOR_DIR"] = monitorDirectory.path();
    for (const auto& [name, value] : doorEnvironment) {
      start.arguments.push_back("--setenv=" + name + "=" + value);
    }
    const std::vector<std::string> command = Words(Only(service_, "ExecStart"));
    start.arguments.push_back(QUILLBROOK_BINARY);
    start.arguments.insert(start.arguments.end(), command.begin() + 1, command.end());
    start.environment = {{"PATH", "/usr/bin:/bin"}};
    start.currentDirectory = home / "DOOR";
    return start;
  }

  std::string launcher_;
  std::multimap<std::string, std::string> socket_;
  std::multimap<std::string, std::string> service_;
  testing::ScratchDirectory monitorDirectory;
};

TEST_F(SocketServiceTest, UnitsHandEachConnectionToADoorOnLoopback) {
  EXPECT_EQ(Only(socket_, "Accept"), "yes");
  EXPECT_EQ(Only(socket_, "ListenStream").rfind("127.0.0.1:", 0), 0u) << Only(socket_, "ListenStream");
  EXPECT_EQ(Only(service_, "StandardInput"), "socket");
  EXPECT_EQ(Only(service_, "StandardOutput"), "socket");
  const std::vector<std::string> command = Words(Only(service_, "ExecStart"));
  ASSERT_FALSE(command.empty());
  ASSERT_EQ(command[0], "quillbrook");

  // The port may be taken between the probe and the launcher's bind.
  std::unique_ptr<testing::DoorProcess> launcher;
  int port = 0;
  for (int attempt = 0; attempt < 3 && !launcher; ++attempt) {
    port = FreePort();
    launcher = std::make_unique<testing::DoorProcess>(LauncherStart(port));
    if (!launcher->WaitForOutput("Listening on")) launcher.reset();
  }
  ASSERT_TRUE(launcher);

  const int connection = ConnectTo(port);
  ASSERT_GE(connection, 0);
  testing::CallerEnd caller(connection);
  ASSERT_TRUE(caller.ReadUntil("Press a key...")) << caller.received << launcher->output;
  EXPECT_NE(caller.received.find("Main Board"), std::string::npos) << caller.received;
  caller.Send("x");
  EXPECT_TRUE(launcher->WaitForOutput("died with code 0")) << launcher->output;
  ExpectMinutesWrittenBack();
  launcher->Signal(SIGTERM);
  launcher->Wait();
}

}  // namespace
}  // namespace quillbrook
