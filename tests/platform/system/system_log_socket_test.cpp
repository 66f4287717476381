// The system log reached without waiting, on a real datagram socket in the
// log's place: each line one message in the form syslog(3) sends, nothing
// that waits on a log that is full, gone or restarted.
#include "platform/system/system_log_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/system/system_log_error_output.h"
#include "support/scratch_directory.h"
#include "support/std_regex.h"

namespace quillbrook {
namespace {

// A system log that takes messages and is read only when the test says.
class LogListener {
 public:
  explicit LogListener(const std::string& path) : path_(path) {
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    unlink(path.c_str());
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  ~LogListener() {
    close(fd_);
    unlink(path_.c_str());
  }
  std::optional<std::string> Next(int timeoutMs = 5000) {
    pollfd ready{fd_, POLLIN, 0};
    if (poll(&ready, 1, timeoutMs) <= 0) return std::nullopt;
    char buffer[4096];
    const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
    if (got < 0) return std::nullopt;
    return std::string(buffer, static_cast<size_t>(got));
  }

 private:
  std::string path_;
  int fd_ = -1;
};

TEST(SystemLogSocket, EachLineIsOneMessageInTheFormOfSyslog) {
  testing::ScratchDirectory scratch;
  const std::string path = scratch / "log";
  LogListener log(path);
  SystemLogErrorOutput errors(path);
  errors.WriteLine("quillbrook: the drop file was not written back");
  const std::regex form("<12>[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} quillbrook\\[" +
                        std::to_string(getpid()) + "\\]: the drop file was not written back");
  std::optional<std::string> message = log.Next();
  ASSERT_TRUE(message);
  EXPECT_TRUE(std::regex_match(*message, form)) << *message;
}

// A log that reads nothing fills; the rest is dropped, and no send waits
// (a send that waited would hold this test for ever). A log that is gone
// loses the line; one started again gets the next.
TEST(SystemLogSocket, AFullGoneOrRestartedLogNeverHoldsTheSender) {
  testing::ScratchDirectory scratch;
  const std::string path = scratch / "log";
  SystemLogSocket sender(path);
  EXPECT_FALSE(sender.Send(LOG_USER | LOG_WARNING, "no log there yet"));
  int dropped = 0;
  {
    LogListener stalled(path);
    for (int line = 0; line < 5000; ++line) dropped += sender.Send(LOG_USER | LOG_WARNING, std::string(500, 'x')) ? 0 : 1;
    EXPECT_GT(dropped, 0);
  }
  EXPECT_FALSE(sender.Send(LOG_USER | LOG_WARNING, "the log is gone"));
  LogListener restarted(path);
  EXPECT_TRUE(sender.Send(LOG_USER | LOG_WARNING, "after the restart"));
  std::optional<std::string> message = restarted.Next();
  ASSERT_TRUE(message);
  EXPECT_NE(message->find("]: after the restart"), std::string::npos) << *message;
}

}  // namespace
}  // namespace quillbrook
