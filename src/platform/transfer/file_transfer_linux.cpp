#include "platform/transfer/file_transfer_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/transfer/quiet_line.h"
#include "platform/transfer/sender_process.h"
#include "platform/transfer/transfer_relay.h"

namespace quillbrook {

namespace {

constexpr char kDefaultPath[] = "/usr/local/bin:/usr/bin:/bin";
// What sz has written stays this long to reach the caller after it ends.
constexpr uint32_t kDrainTicks = 91;  // 5 seconds
constexpr uint32_t kCancelDrainTicks = 18;

bool IsProgram(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The file as sz will open it, checked first: a FIFO or a device would hold
// sz (and the caller) on an open or a read that never ends.
std::optional<TransferResult> Refusal(const std::string& path, SendFile& file) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    return TransferResult{TransferOutcome::kUnreadable, path, std::strerror(errno)};
  }
  if (!S_ISREG(info.st_mode)) return TransferResult{TransferOutcome::kNotAFile, path, ""};
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return TransferResult{TransferOutcome::kUnreadable, path, std::strerror(errno)};
  close(fd);
  file = SendFile{path, static_cast<uint64_t>(info.st_size)};
  return std::nullopt;
}

std::vector<std::string> SenderArguments(const std::vector<SendFile>& files) {
  // Binary, with progress on standard error; "--" so that no file name is
  // read as an option.
  std::vector<std::string> arguments{"-b", "-vv", "--"};
  for (const SendFile& file : files) arguments.push_back(file.path);
  return arguments;
}

TransferResult Ending(int status, const SenderReport& report) {
  if (status == 0) return {TransferOutcome::kSent, "", ""};
  std::string reason = report.lastMessage;
  if (reason.empty()) reason = "sz ended with status " + std::to_string(status);
  return {TransferOutcome::kFailed, "", reason};
}

void SendCancel(SerialLine& line) {
  line.FlushOutput();
  std::string_view cancel = kZmodemCancel;
  line.SendBytes({reinterpret_cast<const uint8_t*>(cancel.data()), cancel.size()});
  line.DrainOutput(kCancelDrainTicks);
}

}  // namespace

std::optional<std::string> FindSender(const Environment& environment) {
  std::string name = environment.Get("QUILLBROOK_SZ");
  if (name.empty()) name = "sz";
  if (name.find('/') != std::string::npos) {
    if (IsProgram(name)) return name;
    return std::nullopt;
  }
  std::string path = environment.Get("PATH");
  if (path.empty()) path = kDefaultPath;
  size_t at = 0;
  while (at <= path.size()) {
    size_t end = path.find(':', at);
    if (end == std::string::npos) end = path.size();
    std::string directory = path.substr(at, end - at);
    std::string candidate = (directory.empty() ? "." : directory) + "/" + name;
    if (IsProgram(candidate)) return candidate;
    at = end + 1;
  }
  return std::nullopt;
}

TransferResult LinuxFileTransfer::Send(SerialLine& line, const std::vector<std::string>& hostPaths,
                                       TransferWatch& watch) {
  std::vector<SendFile> files(hostPaths.size());
  if (hostPaths.empty()) return {TransferOutcome::kUnreadable, "", "no file named"};
  for (size_t i = 0; i < hostPaths.size(); ++i) {
    if (std::optional<TransferResult> refused = Refusal(hostPaths[i], files[i])) return *refused;
  }
  std::optional<std::string> program = FindSender(environment_);
  if (!program) return {TransferOutcome::kSenderMissing, "", ""};
  std::optional<SenderProcess> sender = SenderProcess::Start(*program, SenderArguments(files));
  if (!sender) return {TransferOutcome::kSenderMissing, "", ""};

  TransferRelay relay(line, *sender, watch, clock_, files);
  TransferStop stop = relay.Run();
  TransferResult result{TransferOutcome::kStopped, "", ""};
  if (stop == TransferStop::kNone) {
    line.DrainOutput(kDrainTicks);
    result = Ending(sender->Finish(clock_, kSenderGraceMs), relay.Report());
  } else {
    sender->Stop(clock_, kSenderGraceMs);
    if (stop == TransferStop::kCancel) SendCancel(line);
  }
  // The receiver's last words and anything typed meanwhile are no keys; a
  // caller who is gone has none.
  if (stop == TransferStop::kQuit) {
    line.FlushInput();
  } else {
    DiscardInputUntilQuiet(line, watch, clock_, relay.Progress(), stop == TransferStop::kCancel);
  }
  return result;
}

}  // namespace quillbrook
