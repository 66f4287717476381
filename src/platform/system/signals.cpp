#include "platform/system/signals.h"

#include <dlfcn.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <fcntl.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <vector>

namespace quillbrook {

namespace {

// Signal handlers can only leave word-sized marks; these are the door's only
// statics, and only the handlers and the two functions below touch them.
volatile sig_atomic_t pendingEnd = 0;
volatile sig_atomic_t endSignalsReceived = 0;
sigjmp_buf faultJump;
volatile sig_atomic_t faultNumber = 0;
volatile uintptr_t faultAddress = 0;
volatile sig_atomic_t trapping = 0;
// The self-pipe: a byte written by the handler wakes a poll() at once.
int wakeRead = -1;
int wakeWrite = -1;

// The first of them counts: a SIGTERM that follows the SIGHUP does not make
// a lost carrier a hang-up. Every one of them wakes the wait that runs, so
// that one on the way out (the BBS's SIGTERM after its SIGHUP) still cuts
// that way short. The handler runs with the other end signals blocked, so
// two of them never race here.
void RememberEnd(int signal) {
  if (endSignalsReceived < INT32_MAX) endSignalsReceived = endSignalsReceived + 1;
  if (pendingEnd == static_cast<int>(SignalEnd::kNone)) {
    pendingEnd = signal == SIGHUP ? static_cast<int>(SignalEnd::kLostCarrier)
                                  : static_cast<int>(SignalEnd::kTerminate);
  }
  int savedErrno = errno;
  if (wakeWrite >= 0) (void)!write(wakeWrite, "s", 1);
  errno = savedErrno;
}

bool NearStack(uintptr_t address) {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return false;
  void* low = nullptr;
  size_t size = 0;
  pthread_attr_getstack(&attributes, &low, &size);
  pthread_attr_destroy(&attributes);
  auto base = reinterpret_cast<uintptr_t>(low);
  constexpr uintptr_t kGuard = 1 << 20;
  return address + kGuard >= base && address < base + size;
}

void OnFault(int signal, siginfo_t* info, void* context) {
  if (!trapping) {
    std::signal(signal, SIG_DFL);
    raise(signal);
    return;
  }
  uintptr_t where = 0;
#if defined(__x86_64__)
  where = static_cast<uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#else
  (void)context;
#endif
  Dl_info module{};
  if (where != 0 && dladdr(reinterpret_cast<void*>(where), &module) != 0 && module.dli_fbase) {
    where -= reinterpret_cast<uintptr_t>(module.dli_fbase);
  }
  faultAddress = where;
  if (signal == SIGFPE) {
    faultNumber = 200;
  } else if (NearStack(reinterpret_cast<uintptr_t>(info->si_addr))) {
    faultNumber = 202;
  } else {
    faultNumber = 204;
  }
  siglongjmp(faultJump, 1);
}

void InstallFaultHandlers() {
  // The handler needs a stack of its own to report a stack overflow.
  static std::vector<char> alternateStack(1 << 16);
  stack_t stack{};
  stack.ss_sp = alternateStack.data();
  stack.ss_size = alternateStack.size();
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = OnFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGFPE, SIGSEGV, SIGBUS}) sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallEndSignalHandlers() {
  pendingEnd = static_cast<int>(SignalEnd::kNone);
  endSignalsReceived = 0;
  int ends[2];
  if (wakeRead < 0 && pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
    wakeRead = ends[0];
    wakeWrite = ends[1];
  }
  DrainEndSignalDescriptor();
  struct sigaction action {};
  action.sa_handler = RememberEnd;
  sigemptyset(&action.sa_mask);
  for (int signal : kEndSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kEndSignals) sigaction(signal, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

void IgnoreSigpipeUnlessHandled() {
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

SignalEnd PendingSignalEnd() { return static_cast<SignalEnd>(pendingEnd); }

int EndSignalsReceived() { return endSignalsReceived; }

int EndSignalDescriptor() { return wakeRead; }

void DrainEndSignalDescriptor() {
  char bytes[64];
  while (wakeRead >= 0 && read(wakeRead, bytes, sizeof bytes) > 0) {
  }
}

std::optional<RunTimeError> RunTrappingFaults(const std::function<void()>& body) {
  InstallFaultHandlers();
  if (sigsetjmp(faultJump, 1) != 0) {
    trapping = 0;
    return RunTimeError(static_cast<uint8_t>(faultNumber), faultAddress);
  }
  struct TrapOff {
    ~TrapOff() { trapping = 0; }
  } off;
  trapping = 1;
  body();
  return std::nullopt;
}

}  // namespace quillbrook
