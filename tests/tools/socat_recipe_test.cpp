// The README's quick recipe that serves the door on a TCP port with socat,
// taken from the README as it stands (its home and port put where the test
// has them), called by the system telnet client in a real terminal.
#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "support/door_process.h"
#include "support/loopback_port.h"
#include "support/remote_call_home.h"
#include "support/telnet_caller.h"

namespace quillbrook {
namespace {

// The recipe's command: the line that starts socat and the line of
// variables before it, which names a telnet line and ends in a backslash.
std::string SocatRecipe() {
  std::ifstream readme(std::string(QUILLBROOK_SOURCE_DIR) + "/README.md");
  std::string before;
  for (std::string line; std::getline(readme, line); before = line) {
    const size_t socat = line.find("socat TCP-LISTEN:2323");
    if (socat == std::string::npos || before.find("QUILLBROOK_COM1=telnet:") == std::string::npos ||
        before.back() != '\\') {
      continue;
    }
    before.pop_back();
    return before.substr(before.find_first_not_of(' ')) + line.substr(socat);
  }
  return "";
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

class SocatRecipeTest : public testing::RemoteCallHome {};

TEST_F(SocatRecipeTest, ATelnetCallerGetsCharacterMode) {
  if (!testing::TelnetCallerAvailable()) GTEST_SKIP() << "tmux or telnet is not installed";
  if (testing::ProgramPath("socat").empty()) GTEST_SKIP() << "socat is not installed";
  const std::string recipe = SocatRecipe();
  ASSERT_FALSE(recipe.empty()) << "no socat recipe for telnet callers in the README";
  std::unique_ptr<testing::DoorProcess> server;
  int port = 0;
  // The port may be taken between the probe and socat's bind; socat's -d -d
  // says when it listens.
  for (int attempt = 0; attempt < 3 && !server; ++attempt) {
    port = testing::FreeLoopbackPort();
    std::string command = Replaced(Replaced(recipe, "/tmp/home", home.path()), "2323", std::to_string(port));
    command = "exec env " + Replaced(command, "socat ", "socat -d -d ");
    testing::DoorStart start;
    start.program = "/bin/sh";
    start.arguments = {"-c", command};
    start.environment = {
        {"PATH", std::filesystem::path(QUILLBROOK_BINARY).parent_path().string() + ":/usr/bin:/bin"}};
    start.currentDirectory = home / "DOOR";
    server = std::make_unique<testing::DoorProcess>(start);
    if (!server->WaitForOutput("listening on")) server.reset();
  }
  ASSERT_TRUE(server);
  testing::CallWithTelnetAndPressOneKey(port, "Press a key...");
  ExpectMinutesWrittenBack();
  server->Signal(SIGTERM);
  server->Wait();
}

}  // namespace
}  // namespace quillbrook
