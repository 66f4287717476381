// Whether the caller's line is the door's standard input or output, asked
// of lines opened by the real layer in a child whose standard I/O the test
// chose.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "line_test_support.h"
#include "platform/line/serial_line_layer_linux.h"
#include "support/fake_clock.h"

namespace quillbrook {
namespace {

using namespace line_test;

// The child's exit code: 1 when the line shares standard I/O, 0 when not,
// 2 when it did not open.
int SharesInChild(int standardIo, const std::string& lineName) {
  pid_t child = fork();
  if (child == 0) {
    dup2(standardIo, STDIN_FILENO);
    dup2(standardIo, STDOUT_FILENO);
    LineEnvironment environment;
    environment.values["QUILLBROOK_COM1"] = lineName;
    testing::FakeClock clock;
    LinuxSerialLineLayer layer(environment, clock);
    std::unique_ptr<SerialLine> line = layer.OpenPort(0, 5000, 5000);
    _exit(!line ? 2 : line->SharesStandardIo() ? 1 : 0);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(StandardIoLine, TheLineIsStandardIoWhateverItIsNamed) {
  PtyPair terminal, otherTerminal;
  SocketPair connection, otherConnection;
  const int socketCopy = dup(connection.door);
  struct Case {
    const char* what;
    int standardIo;
    std::string line;
    int shares;
  } cases[] = {
      {"stdio", connection.door, "stdio", 1},
      {"the terminal's own tty by its path", terminal.observer, terminal.slavePath, 1},
      {"a copy of the socket", connection.door, "fd:" + std::to_string(socketCopy), 1},
      {"the socket as telnet", connection.door, "telnet:" + std::to_string(socketCopy), 1},
      {"another tty", terminal.observer, otherTerminal.slavePath, 0},
      {"another socket", connection.door, "fd:" + std::to_string(otherConnection.door), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SharesInChild(c.standardIo, c.line), c.shares) << c.what;
  close(socketCopy);
}

}  // namespace
}  // namespace quillbrook
