// Whether a descriptor is the caller's line, told by what both are: asked of
// lines opened by the real layer, and of the rule itself, in a child whose
// standard I/O and controlling terminal the test chose.
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/line/callers_line.h"
#include "platform/line/serial_line_layer_linux.h"
#include "support/descriptor_pairs.h"
#include "support/fake_clock.h"
#include "support/fake_environment.h"
#include "support/line_io.h"
#include "support/pty_pair.h"

namespace quillbrook {
namespace {

using namespace line_test;

// Runs the body in a child, in a session of its own; `terminal`, when not
// -1, becomes its controlling terminal. The body's answers come back.
std::vector<bool> AnswersInChild(int terminal, const std::function<std::vector<bool>()>& body) {
  int answers[2];
  if (pipe(answers) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    close(answers[0]);
    setsid();
    if (terminal >= 0 && ioctl(terminal, TIOCSCTTY, 0) != 0) _exit(2);
    std::string said;
    for (bool answer : body()) said += answer ? '1' : '0';
    _exit(write(answers[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0 : 3);
  }
  close(answers[1]);
  char buffer[64];
  const ssize_t got = read(answers[0], buffer, sizeof buffer);
  close(answers[0]);
  int status = 0;
  waitpid(child, &status, 0);
  std::vector<bool> result;
  for (ssize_t i = 0; i < got; ++i) result.push_back(buffer[i] == '1');
  return result;
}

TEST(CallersLine, AnOpenedLineSharesStandardIoWhateverItIsNamed) {
  testing::ObservedPty terminal, otherTerminal;
  testing::SocketPair connection, otherConnection;
  const int socketCopy = dup(connection.door);
  struct Case {
    const char* what;
    int standardIo;   // the child's standard input and output
    int standardError;
    bool controlling;  // standardIo is the child's controlling terminal
    std::string line;
    bool shares;
  } cases[] = {
      {"stdio", connection.door, 2, false, "stdio", true},
      {"the terminal's own tty by its path", terminal.observer, 2, false, terminal.slaveName, true},
      {"/dev/tty, the controlling terminal", terminal.observer, 2, true, "/dev/tty", true},
      {"a copy of the socket", connection.door, 2, false, "fd:" + std::to_string(socketCopy), true},
      {"the socket as telnet", connection.door, 2, false, "telnet:" + std::to_string(socketCopy), true},
      {"standard error alone", otherConnection.door, connection.door, false, "fd:" + std::to_string(socketCopy),
       true},
      {"another tty", terminal.observer, 2, false, otherTerminal.slaveName, false},
      {"another socket", connection.door, 2, false, "fd:" + std::to_string(otherConnection.door), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<bool> answers = AnswersInChild(c.controlling ? c.standardIo : -1, [&] {
      dup2(c.standardIo, STDIN_FILENO);
      dup2(c.standardIo, STDOUT_FILENO);
      dup2(c.standardError, STDERR_FILENO);
      testing::FakeEnvironment environment;
      environment.values["QUILLBROOK_COM1"] = c.line;
      testing::FakeClock clock;
      LinuxSerialLineLayer layer(environment, clock);
      std::unique_ptr<SerialLine> line = layer.OpenPort(0, 5000, 5000);
      return std::vector<bool>{line != nullptr, line && line->SharesStandardIo()};
    });
    EXPECT_EQ(answers, (std::vector<bool>{true, c.shares}));
  }
  close(socketCopy);
}

// Before a line is opened, a name is resolved as opening it would resolve
// it; what cannot be told counts as the caller's line, but only where it
// could be: a terminal that cannot be told is no pipe or socket.
TEST(CallersLine, ANameIsResolvedAndWhatCannotBeToldIsTheCallers) {
  testing::ObservedPty terminal, otherTerminal;
  testing::SocketPair connection;
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  constexpr int kNotOpen = 900;
  auto reaches = [](const std::string& value, int fd) {
    CallersLine line;
    line.AddName(*ParseLineName(value));
    return line.Reaches(fd);
  };
  struct Case {
    const char* what;
    bool controlling;  // terminal is the child's controlling terminal
    std::function<bool()> asked;
    bool reaches;
  } cases[] = {
      {"/dev/tty is the controlling terminal", true, [&] { return reaches("/dev/tty", terminal.observer); }, true},
      {"and no other", true, [&] { return reaches("/dev/tty", otherTerminal.observer); }, false},
      {"/dev/tty without a controlling terminal may be any terminal", false,
       [&] { return reaches("/dev/tty", otherTerminal.observer); }, true},
      {"but no pipe", false, [&] { return reaches("/dev/tty", pipeEnds[1]); }, false},
      {"nor a socket", false, [&] { return reaches("/dev/tty", connection.door); }, false},
      {"a link to the terminal is the terminal", false,
       [&] { return reaches("/proc/self/fd/" + std::to_string(terminal.observer), terminal.observer); }, true},
      {"a path of the socket itself is the socket", false,
       [&] { return reaches("/proc/self/fd/" + std::to_string(connection.door), connection.door); }, true},
      {"both ends of a pipe are one line", false,
       [&] { return reaches("fd:" + std::to_string(pipeEnds[0]), pipeEnds[1]); }, true},
      {"a descriptor that is not open names nothing", false,
       [&] { return reaches("fd:" + std::to_string(kNotOpen), terminal.observer); }, false},
      {"a descriptor that cannot be told may be the line", false,
       [&] { return reaches("fd:" + std::to_string(connection.door), kNotOpen); }, true},
      {"a path where nothing is names nothing", false,
       [&] { return reaches("/dev/quillbrook-none", terminal.observer); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AnswersInChild(c.controlling ? terminal.observer : -1, [&] { return std::vector<bool>{c.asked()}; }),
              std::vector<bool>{c.reaches});
  }
  close(pipeEnds[0]);
  close(pipeEnds[1]);
}

}  // namespace
}  // namespace quillbrook
