/*
 * Runs rz on one end of a socket pair while a relay thread carries bytes between the other end and
 * the caller's line, taking telnet framing off one way and putting it on the other. The thread
 * runs until stop_ is set or rz's socket closes. HangUp stops and joins it before closing the
 * line; Finish waits for rz first, then joins it. The destructor goes through both.
 */
#include "support/zmodem_caller.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

extern char** environ;

namespace quillbrook::testing {

namespace {

constexpr unsigned char kIac = 0xFF;
constexpr unsigned char kSb = 0xFA;
constexpr unsigned char kSe = 0xF0;
// kData must stay 0, the value telnetState_ starts with.
enum TelnetState { kData, kAfterIac, kOption, kSub, kSubIac };

// Never a SIGPIPE when rz or the door has gone; a full line is waited for
// only while the relay has not been told to stop.
void WriteAll(int fd, const char* bytes, size_t count, const std::atomic<bool>& stop) {
  while (count > 0 && !stop) {
    ssize_t put = send(fd, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT);
    // send works on sockets alone, so a descriptor of another kind answers ENOTSOCK and takes
    // write instead.
    if (put < 0 && errno == ENOTSOCK) put = write(fd, bytes, count);
    if (put < 0 && (errno == EINTR || errno == EAGAIN)) {
      // Waits 20 ms at most, so that stop is looked at again even when the other side reads
      // nothing.
      pollfd out{fd, POLLOUT, 0};
      poll(&out, 1, 20);
      continue;
    }
    if (put <= 0) return;
    bytes += put;
    count -= static_cast<size_t>(put);
  }
}

}  // namespace

ZmodemCaller::ZmodemCaller(int lineFd, bool telnet, const std::string& directory,
                           HeaderEnd headerEnd)
    : line_(lineFd), telnet_(telnet), headerEnd_(headerEnd) {
  // Without O_NONBLOCK the write in WriteAll could block on a full line, where stop is not looked
  // at.
  fcntl(line_, F_SETFL, fcntl(line_, F_GETFL) | O_NONBLOCK);
  int fds[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds);
  receiverEnd_ = fds[0];
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in the order they are added. rz gets one socket as both input and output, and
  // closefrom has to come after the dup2 calls, or fds[1] would be gone before it is copied.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  char rz[] = "rz", binary[] = "-b";
  char* argv[] = {rz, binary, nullptr};
  pid_t pid = -1;
  // When rz cannot be started, rz_ stays -1 and Finish gives the initial status_ of -1.
  if (posix_spawnp(&pid, "rz", &actions, nullptr, argv, environ) == 0) rz_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  // A copy left open here would keep the relay from seeing end of file when rz ends.
  close(fds[1]);
  relay_ = std::thread([this] { Relay(); });
}

ZmodemCaller::~ZmodemCaller() {
  HangUp();
  // Killing an rz that still runs lets Finish reap it without waiting out its five seconds.
  if (rz_ > 0) kill(rz_, SIGKILL);
  Finish();
  if (receiverEnd_ >= 0) close(receiverEnd_);
}

void ZmodemCaller::HangUp() {
  stop_ = true;
  if (relay_.joinable()) relay_.join();
  if (line_ >= 0) close(line_);
  line_ = -1;
}

int ZmodemCaller::Finish() {
  if (rz_ <= 0) return status_;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int status = 0;
  // waitpid gives 0 while rz runs. Past the deadline it is killed and a later round reaps it,
  // giving 128 + 9 = 137.
  while (waitpid(rz_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) kill(rz_, SIGKILL);
    usleep(2000);
  }
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // From here a second call returns the stored status, and the destructor signals no process that
  // has since got the same pid.
  rz_ = -1;
  stop_ = true;
  if (relay_.joinable()) relay_.join();
  return status_;
}

void ZmodemCaller::Relay() {
  char buffer[16384];
  while (!stop_) {
    pollfd fds[2] = {{line_, POLLIN, 0}, {receiverEnd_, POLLIN, 0}};
    if (poll(fds, 2, 20) <= 0) continue;
    if (fds[0].revents & POLLIN) {
      ssize_t got = read(line_, buffer, sizeof buffer);
      if (got > 0) ToReceiver(buffer, static_cast<size_t>(got));
    }
    // A hang-up is read as well, since rz's last bytes may still be in the socket; the end is the
    // read that gives nothing.
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      ssize_t got = read(receiverEnd_, buffer, sizeof buffer);
      if (got <= 0) {  // rz has ended
        endedAt_ = std::chrono::steady_clock::now();
        return;
      }
      ToDoor(buffer, static_cast<size_t>(got));
    }
    // poll returns at once for a line that has hung up, so this pause keeps the loop from spinning
    // until rz ends.
    if ((fds[0].revents & (POLLHUP | POLLERR)) && !(fds[0].revents & POLLIN)) usleep(2000);
  }
}

// rz sends only headers and its cancel, so an 8Ah right after a CR ends a
// hex header.
void ZmodemCaller::ToDoor(const char* bytes, size_t count) {
  std::string framed;
  for (size_t i = 0; i < count; ++i) {
    char byte = bytes[i];
    // lastWasCr_ outlives the call, so a CR ending one read and an 8Ah starting the next still
    // make a pair.
    if (headerEnd_ == HeaderEnd::kCrLf && lastWasCr_ && static_cast<unsigned char>(byte) == 0x8A) byte = '\n';
    lastWasCr_ = byte == '\r';
    framed += byte;
    if (telnet_ && static_cast<unsigned char>(byte) == kIac) framed += byte;
  }
  WriteAll(line_, framed.data(), framed.size(), stop_);
}

void ZmodemCaller::ToReceiver(const char* bytes, size_t count) {
  if (!telnet_) return WriteAll(receiverEnd_, bytes, count, stop_);
  std::string data;
  for (size_t i = 0; i < count; ++i) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    // The state is a member because a command may be split over two reads. FF FF gives one FF, FF
    // FD 01 43 gives 43, and FF FA 18 01 FF F0 44 gives 44.
    switch (telnetState_) {
      case kData:
        if (byte == kIac) telnetState_ = kAfterIac;
        else data += bytes[i];
        break;
      case kAfterIac:
        if (byte == kIac) {
          data += bytes[i];
          telnetState_ = kData;
        } else if (byte == kSb) {
          telnetState_ = kSub;
        } else {
          telnetState_ = byte >= 0xFB ? kOption : kData;  // WILL, WONT, DO, DONT take an option
        }
        break;
      case kOption: telnetState_ = kData; break;
      case kSub: if (byte == kIac) telnetState_ = kSubIac; break;
      case kSubIac: telnetState_ = byte == kSe ? kData : kSub; break;
    }
  }
  WriteAll(receiverEnd_, data.data(), data.size(), stop_);
}

int ChildrenNamed(const std::string& name) {
  int count = 0;
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  while (dirent* entry = readdir(proc)) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    // Entries of /proc that have no stat file are passed over here.
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...
    size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    // The name may itself hold spaces and parentheses, hence the first opening and the last
    // closing one. "12 (rz) Z 7" leaves "Z 7", so the parent is 7.
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    long ppid = 0;
    rest >> state >> ppid;
    if (ppid == getpid() && line.substr(open + 1, close - open - 1) == name) ++count;
  }
  closedir(proc);
  return count;
}

}  // namespace quillbrook::testing
