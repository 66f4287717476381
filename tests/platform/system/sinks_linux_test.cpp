// The door's diagnostics and logs on real descriptors and sockets: standard
// error into a pipe the reader stopped draining, the system log's socket
// as a datagram log, a stream log, one that was started again and one
// whose queue is full.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/system/error_output_linux.h"
#include "platform/system/system_log_linux.h"
#include "support/scratch_directory.h"
#include "support/std_regex.h"

namespace quillbrook {
namespace {

std::string Drain(int fd) {
  std::string bytes;
  char chunk[8192];
  for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<size_t>(got));
  return bytes;
}

// The BBS's end of standard error: a small pipe, full, the door's end
// blocking as the BBS left it.
struct FullPipe {
  FullPipe() {
    if (pipe2(fds, O_CLOEXEC) != 0) ADD_FAILURE() << "no pipe";
    fcntl(fds[1], F_SETPIPE_SZ, 4096);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    const std::string fill(4096, 'x');
    while (write(fds[1], fill.data(), fill.size()) > 0) {
    }
    fcntl(fds[1], F_SETFL, 0);
  }
  ~FullPipe() {
    close(fds[0]);
    close(fds[1]);
  }
  int fds[2] = {-1, -1};
};

// Lines that do not fit are dropped without touching the BBS's own mode of
// the pipe; once it takes lines again, the first says how many went, once.
TEST(StandardErrorOutput, DropsWhatAFullPipeCannotTakeAndSaysSoOnce) {
  FullPipe pipe;
  StandardErrorOutput errors(pipe.fds[1]);
  errors.WriteLine("quillbrook: one");
  errors.WriteLine("quillbrook: two");
  EXPECT_EQ(fcntl(pipe.fds[1], F_GETFL) & O_NONBLOCK, 0) << "the shared description turned non-blocking";
  EXPECT_EQ(Drain(pipe.fds[0]), std::string(4096, 'x'));
  errors.WriteLine("quillbrook: three \x1b]2;X\x07");
  errors.WriteLine("quillbrook: four");
  EXPECT_EQ(Drain(pipe.fds[0]),
            "quillbrook: standard error did not take 2 lines in time; the door went on without them\n"
            "quillbrook: three \xE2\x90\x9B]2;X\xE2\x90\x87\n"
            "quillbrook: four\n");
}

class SystemLogSenderTest : public ::testing::Test {
 protected:
  // A log socket of the type at the scratch path, made anew.
  int Listen(int type) {
    unlink(path.c_str());
    const int fd = socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    if (type == SOCK_STREAM) listen(fd, 4);
    return fd;
  }
  static std::string ReceiveFrom(int fd) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 5000) <= 0) return "";
    char buffer[4096];
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : "";
  }

  testing::ScratchDirectory scratch;
  std::string path = scratch / "log";
  SystemLogSender sender{path};
  std::string why;
};

TEST_F(SystemLogSenderTest, SendsEachMessageAsOneDatagramInTheSystemLogsForm) {
  const int log = Listen(SOCK_DGRAM);
  ASSERT_TRUE(sender.Send(14, "node 1 start: caller \x1b[2J", why)) << why;
  const std::string message = ReceiveFrom(log);
  EXPECT_TRUE(std::regex_match(message, std::regex(R"(<14>[A-Z][a-z]{2} [ 123]\d \d\d:\d\d:\d\d quillbrook\[)" +
                                                   std::to_string(getpid()) + R"(\]: node 1 start: caller )"
                                                   "\xE2\x90\x9B" R"(\[2J)")))
      << message;
  close(log);
}

// A system log that was started again has a new socket; one that takes
// streams only gets each message ended by a NUL.
TEST_F(SystemLogSenderTest, FindsTheLogAgainAfterARestartAndSpeaksStreamsToAStreamLog) {
  int log = Listen(SOCK_DGRAM);
  ASSERT_TRUE(sender.Send(14, "first", why)) << why;
  EXPECT_NE(ReceiveFrom(log).find("]: first"), std::string::npos);
  close(log);
  log = Listen(SOCK_DGRAM);
  ASSERT_TRUE(sender.Send(14, "after the restart", why)) << why;
  EXPECT_NE(ReceiveFrom(log).find("]: after the restart"), std::string::npos);
  close(log);

  const int listener = Listen(SOCK_STREAM);
  SystemLogSender streaming(path);
  ASSERT_TRUE(streaming.Send(14, "on a stream", why)) << why;
  const int accepted = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(accepted, 0);
  const std::string message = ReceiveFrom(accepted);
  EXPECT_EQ(message.substr(message.size() - std::string("]: on a stream").size() - 1),
            std::string("]: on a stream") + '\0');
  close(accepted);
  close(listener);
}

TEST_F(SystemLogSenderTest, AFullQueueOrNoLogIsAFailureWithItsReason) {
  EXPECT_FALSE(sender.Send(14, "nobody", why));
  EXPECT_EQ(why, "the system log " + path + ": No such file or directory");
  const int log = Listen(SOCK_DGRAM);
  // Others fill its queue, and its reader has stalled.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  std::vector<int> fillers;
  for (bool full = false; !full && fillers.size() < 64;) {
    const int filler = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_EQ(connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    fillers.push_back(filler);
    int sent = 0;
    while (send(filler, "x", 1, 0) == 1) ++sent;
    full = sent == 0;
  }
  EXPECT_FALSE(sender.Send(14, "no room", why));
  EXPECT_EQ(why, "the system log " + path + " did not take a message in time: its queue is full");
  for (int filler : fillers) close(filler);
  close(log);
}

}  // namespace
}  // namespace quillbrook
