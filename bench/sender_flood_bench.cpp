// Processor use of the door while the Z-Modem sender floods its standard
// error: a sender that pours zero bytes on it for 2 seconds, then runs sz
// on a 1 MB file to rz over loopback TCP, relayed by the door as fd:N.
// Its floor is the same transfer from a sender that waits the 2 seconds
// without a word. Runs alternate; medians of the door's processor time (the
// bench process is the door: it runs the relay itself).
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/median.h"
#include "support/tcp_connection.h"
#include "zmodem_on_line.h"

namespace {

using namespace zmodem_bench;

constexpr size_t kFileBytes = 1u << 20;
constexpr int kRounds = 5;

std::string Script(const SendScratch& scratch, const std::string& name, const std::string& body) {
  std::string path = scratch.Path(name);
  std::ofstream(path) << "#!/bin/sh\n" << body;
  chmod(path.c_str(), 0755);
  return path;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Run {
  double cpu = 0;
  double wall = 0;
};

Run Relayed(SendScratch& scratch, const std::string& sender, bool& ok) {
  testing::TcpConnection tcp;
  DoorSend door(tcp.bbs, sender);
  if (!tcp.Connected() || !door.Opened()) {
    ok = false;
    return {};
  }
  Receiver rz(tcp.caller, scratch.Inbox());
  double cpu = CpuSeconds();
  auto start = Steady::now();
  TransferResult result = door.Send(scratch.file);
  Run run{CpuSeconds() - cpu, std::chrono::duration<double>(Steady::now() - start).count()};
  close(tcp.TakeCaller());
  int rzStatus = rz.Finish();
  bool whole = scratch.Arrived();
  if (!whole || rzStatus != 0 || result.outcome != TransferOutcome::kSent) {
    std::fprintf(stderr, "%s: %s, rz %d, file whole %d\n", sender.c_str(), TransferResultText(result).c_str(),
                 rzStatus, whole);
    ok = false;
  }
  return run;
}

}  // namespace

int main() {
  SendScratch scratch("one.bin", kFileBytes, 11);
  const std::string flooding = Script(scratch, "flooding-sz", "timeout 2 cat /dev/zero >&2\nexec sz \"$@\"\n");
  const std::string quiet = Script(scratch, "quiet-sz", "sleep 2\nexec sz \"$@\"\n");
  std::vector<double> floodCpu, floodWall, quietCpu, quietWall;
  bool ok = true;
  for (int round = 0; round < kRounds; ++round) {
    Run flood = Relayed(scratch, flooding, ok);
    Run silent = Relayed(scratch, quiet, ok);
    floodCpu.push_back(flood.cpu);
    floodWall.push_back(flood.wall);
    quietCpu.push_back(silent.cpu);
    quietWall.push_back(silent.wall);
  }
  using testing::Median;
  double fc = Median(floodCpu), fw = Median(floodWall), qc = Median(quietCpu), qw = Median(quietWall);
  std::printf("1 MB after 2 s of the sender's standard error, loopback TCP, median of %d\n", kRounds);
  std::printf("sender silent for 2 s (floor): door %.3f s of processor in %.2f s (%.1f%% of one core)\n", qc, qw,
              qc / qw * 100);
  std::printf("sender flooding for 2 s:       door %.3f s of processor in %.2f s (%.1f%% of one core)\n", fc, fw,
              fc / fw * 100);
  std::printf("flood cost: %.3f s of processor (flooding / silent %.1f)%s\n", fc - qc, qc > 0 ? fc / qc : 0.0,
              ok ? "" : "  (A TRANSFER FAILED)");
  return ok ? 0 : 1;
}
