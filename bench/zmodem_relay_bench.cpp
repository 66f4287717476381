// Z-Modem throughput: a 10 MB file sent by sz to rz over a loopback TCP
// connection, relayed by the door through its caller's line (fd:N), against
// the floor: a plain relay that runs sz on pipes and moves pieces of 16 KB
// between them and the socket with poll(), TCP_NODELAY on the socket, sz's
// standard error read and dropped. Both run sz with the door's flags
// (-b -vv). Each is timed from the start of rz until rz has ended; runs
// alternate; medians.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/median.h"
#include "support/tcp_connection.h"
#include "zmodem_on_line.h"

namespace {

using namespace zmodem_bench;

constexpr size_t kFileBytes = 10u << 20;
constexpr size_t kPiece = 16384;
constexpr int kRounds = 7;

bool WriteAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t put = write(fd, bytes, count);
    if (put <= 0) return false;
    bytes += put;
    count -= static_cast<size_t>(put);
  }
  return true;
}

// Moves one piece from `from` to `to`; false at the end of `from`.
bool MovePiece(int from, int to) {
  char piece[kPiece];
  ssize_t got = read(from, piece, sizeof piece);
  return got > 0 && (to < 0 || WriteAll(to, piece, static_cast<size_t>(got)));
}

// The floor's relay, until sz has closed its output and its error; sz's
// exit code.
int PlainRelay(int socket, const std::string& file) {
  int on = 1;
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  int toSender[2], fromSender[2], senderErrors[2];
  if (pipe2(toSender, O_CLOEXEC) != 0 || pipe2(fromSender, O_CLOEXEC) != 0 ||
      pipe2(senderErrors, O_CLOEXEC) != 0) {
    return -1;
  }
  pid_t sz = Spawn({"sz", "-b", "-vv", "--", file}, toSender[0], fromSender[1], senderErrors[1]);
  for (int end : {toSender[0], fromSender[1], senderErrors[1]}) close(end);
  pollfd ends[3] = {{fromSender[0], POLLIN, 0}, {senderErrors[0], POLLIN, 0}, {socket, POLLIN, 0}};
  while (ends[0].fd >= 0 || ends[1].fd >= 0) {
    if (poll(ends, 3, -1) <= 0) continue;
    if (ends[0].revents != 0 && !MovePiece(fromSender[0], socket)) ends[0].fd = -1;
    if (ends[1].revents != 0 && !MovePiece(senderErrors[0], -1)) ends[1].fd = -1;
    if (ends[2].revents != 0 && !MovePiece(socket, toSender[1])) ends[2].fd = -1;
  }
  for (int end : {toSender[1], fromSender[0], senderErrors[0]}) close(end);
  return Reap(sz);
}

struct Times {
  double transfer = 0;  // rz's start to its end
  double lineBack = 0;  // rz's start until the door has its line back
};

bool Floor(SendScratch& scratch, Times& times) {
  testing::TcpConnection tcp;
  if (!tcp.Connected()) return false;
  Receiver rz(tcp.caller, scratch.Inbox());
  int szStatus = PlainRelay(tcp.bbs, scratch.file);
  int rzStatus = rz.Finish();
  times.transfer = rz.Seconds();
  bool arrived = scratch.Arrived();
  bool ok = arrived && szStatus == 0 && rzStatus == 0;
  if (!ok) std::fprintf(stderr, "plain relay: sz %d, rz %d, file whole %d\n", szStatus, rzStatus, arrived);
  return ok;
}

// The transfer ends when rz does; the door takes its line back half a
// second later, once the caller's side has fallen quiet, and that time is
// told apart. The caller stays connected after rz ends, as a terminal
// program does.
bool Relayed(SendScratch& scratch, Times& times) {
  testing::TcpConnection tcp;
  if (!tcp.Connected()) return false;
  DoorSend door(tcp.bbs);
  if (!door.Opened()) return false;
  Receiver rz(tcp.caller, scratch.Inbox());
  TransferResult result = door.Send(scratch.file);
  times.lineBack = std::chrono::duration<double>(Steady::now() - rz.Started()).count();
  int rzStatus = rz.Finish();
  times.transfer = rz.Seconds();
  bool arrived = scratch.Arrived();
  bool ok = arrived && rzStatus == 0 && result.outcome == TransferOutcome::kSent;
  if (!ok) {
    std::fprintf(stderr, "relayed: %s, rz %d, file whole %d\n", TransferResultText(result).c_str(), rzStatus,
                 arrived);
  }
  return ok;
}

}  // namespace

int main() {
  // A write to sz after it has ended fails instead of ending the benchmark.
  signal(SIGPIPE, SIG_IGN);
  SendScratch scratch("ten.bin", kFileBytes, 10);
  std::vector<double> floor, relayed, lineBack;
  bool ok = true;
  for (int round = 0; round < kRounds; ++round) {
    Times times;
    ok = Floor(scratch, times) && ok;
    floor.push_back(times.transfer);
    ok = Relayed(scratch, times) && ok;
    relayed.push_back(times.transfer);
    lineBack.push_back(times.lineBack);
  }
  double f = testing::Median(floor), r = testing::Median(relayed);
  double mb = static_cast<double>(kFileBytes) / (1 << 20);
  std::printf("10 MB, loopback TCP, sz -b -vv on both sides, median of %d\n", kRounds);
  std::printf("plain relay (pipes, poll, 16 KB, TCP_NODELAY):  %.3f s  %6.1f MB/s\n", f, mb / f);
  std::printf("relayed by the door (fd:N):                      %.3f s  %6.1f MB/s\n", r, mb / r);
  std::printf("door / plain relay: %.2fx%s\n", r / f, ok ? "" : "  (A TRANSFER FAILED)");
  std::printf("the door has its line back after %.3f s (the caller's side quiet for half a second)\n",
              testing::Median(lineBack));
  return ok ? 0 : 1;
}
