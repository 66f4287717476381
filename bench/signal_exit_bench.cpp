// From the BBS's SIGHUP to the door's exit, with the minutes written back,
// in each phase that can take long: the tally over a 100,000-entry upload
// directory with 2,000 records naming missing files, the tally of a log of
// 1,000,000 records, and a header display file of 20 GB without a CR.
// The door is the real binary in local mode on a sample home; the signal is
// sent once its intro line ("Counting...") is out, after the given delay.
#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bbs_home/bbs_home.h"

namespace {

using namespace quillbrook;
using Clock = std::chrono::steady_clock;

struct Outcome {
  double milliseconds = -1;
  int exitCode = -1;
  int16_t minutesLeft = 0;
};

pid_t StartDoor(const std::string& root, int& output) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    dup2(pipeFds[1], 1);
    dup2(pipeFds[1], 2);
    int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, 0);
    if (chdir((root + "/DOOR").c_str()) != 0) _exit(126);
    setenv("PCEXPRESS", "C:\\BBS", 1);
    setenv("QUILLBROOK_DRIVE_C", root.c_str(), 1);
    execl(QUILLBROOK_BINARY, QUILLBROOK_BINARY, "-N1", "-D", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  output = pipeFds[0];
  return child;
}

bool WaitForText(int fd, const std::string& text, std::string& seen) {
  auto deadline = Clock::now() + std::chrono::seconds(60);
  while (seen.find(text) == std::string::npos && Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return false;
    seen.append(buffer, static_cast<size_t>(got));
  }
  return seen.find(text) != std::string::npos;
}

Outcome SignalDuring(const std::string& root, int delayMs) {
  Outcome outcome;
  int output = -1;
  pid_t door = StartDoor(root, output);
  std::string seen;
  if (!WaitForText(output, "Counting", seen)) std::printf("(the intro line never came)\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
  auto sent = Clock::now();
  kill(door, SIGHUP);
  // Keep draining the output so that the door never waits on the pipe.
  int status = 0;
  while (waitpid(door, &status, WNOHANG) == 0) {
    char buffer[4096];
    pollfd p{output, POLLIN, 0};
    if (poll(&p, 1, 1) > 0 && read(output, buffer, sizeof buffer) <= 0) {
      waitpid(door, &status, 0);
      break;
    }
  }
  outcome.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  close(output);
  std::string drop;
  FILE* file = std::fopen((root + "/BBS/PCEDOOR.DA1").c_str(), "rb");
  if (file != nullptr) {
    unsigned char bytes[DropFileRecord::kSize];
    if (std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes) {
      DropFileRecord record;
      std::copy(bytes, bytes + sizeof bytes, record.bytes.begin());
      outcome.minutesLeft = record.Integer(drop_field::kMinutesLeft);
    }
    std::fclose(file);
  }
  return outcome;
}

void GiveMinutes(const std::string& root) {
  DropFileRecord drop = bbs_home::SampleDropFile();
  drop.SetInteger(drop_field::kMinutesLeft, 45);
  bbs_home::WriteRecords(root + "/BBS/PCEDOOR.DA1", std::vector{drop});
}

void Row(const char* phase, const Outcome& outcome) {
  std::printf("| %s | %.1f ms | exit %d | minutes written back: %d |\n", phase, outcome.milliseconds,
              outcome.exitCode, outcome.minutesLeft);
  std::fflush(stdout);
}

void LogOf(const std::string& root, int records, const std::string& fileName, bool distinct) {
  std::string bytes;
  for (int i = 0; i < records; ++i) {
    UploadLogRecord record = bbs_home::MakeUpload(bbs_home::DateDaysBack(0), 1,
                                                  distinct ? fileName + std::to_string(i) : fileName);
    bytes.append(reinterpret_cast<const char*>(record.bytes.data()), UploadLogRecord::kSize);
  }
  bbs_home::WriteBytes(root + "/BBS/bramblix.dat", bytes);
}

}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillbrook-signal-XXXXXX").string();
  std::string root = mkdtemp(pattern.data());
  bbs_home::WriteSampleHome(root, 1, QUILLBROOK_SOURCE_DIR "/samples");
  std::printf("| phase | SIGHUP to exit | exit code | minutes left on disk (45 given) |\n|---|---|---|---|\n");

  std::string uploads = root + "/UPLOADS/MAIN";
  for (int i = 0; i < 100'000; ++i) bbs_home::WriteBytes(uploads + "/f" + std::to_string(i) + ".zip", "");
  LogOf(root, 2'000, "GONE", true);
  GiveMinutes(root);
  Row("tally, 100,000-entry upload directory, 2,000 missing files", SignalDuring(root, 0));
  std::filesystem::remove_all(uploads);
  std::filesystem::create_directories(uploads);

  bbs_home::WriteSizedFile(uploads + "/NEW.ZIP", 1000);
  LogOf(root, 1'000'000, "NEW.ZIP", false);
  GiveMinutes(root);
  Row("tally of 1,000,000 records, signal 1 s in", SignalDuring(root, 1000));

  LogOf(root, 1, "NEW.ZIP", false);
  for (const char* header : {"/DOOR/quillby.asc", "/DOOR/quillby.ans"}) {
    bbs_home::WriteSizedFile(root + header, size_t{20} << 30);
  }
  GiveMinutes(root);
  Row("header display file of 20 GB without a CR, signal 1 s in", SignalDuring(root, 1000));
  std::filesystem::remove_all(root);
  return 0;
}
