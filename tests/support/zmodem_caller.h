#pragma once
// The caller's side of a Z-Modem transfer: lrzsz's rz receiving into a
// directory, on a socket pair of its own, with a thread that relays between
// that socket and the caller's end of the line. On a telnet line the relay
// takes the telnet framing off what the door sends and doubles FFh in what
// rz answers, as a telnet client would.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace quillbrook::testing {

// How the caller's receiver ends the hex headers it sends: as rz does, with
// CR 8Ah, or with CR LF, as the Z-Modem library of web terminals does (the
// relay turns rz's 8Ah after a CR into LF).
enum class HeaderEnd { kCr8A, kCrLf };

class ZmodemCaller {
 public:
  ZmodemCaller(int lineFd, bool telnet, const std::string& directory,
               HeaderEnd headerEnd = HeaderEnd::kCr8A);
  ~ZmodemCaller();
  ZmodemCaller(const ZmodemCaller&) = delete;
  ZmodemCaller& operator=(const ZmodemCaller&) = delete;

  // The caller hangs up: the relay stops and the line's end is closed.
  void HangUp();
  // rz's exit status (128 + signal when killed), after at most a few seconds.
  int Finish();
  // rz's process, for a test to stop and go on as a slow caller's would.
  int ReceiverPid() const { return rz_; }
  // When the relay saw rz end (its socket closed), after Finish.
  std::chrono::steady_clock::time_point EndedAt() const { return endedAt_; }

 private:
  void Relay();
  void ToDoor(const char* bytes, size_t count);
  void ToReceiver(const char* bytes, size_t count);

  int line_;
  bool telnet_;
  HeaderEnd headerEnd_;
  bool lastWasCr_ = false;  // the last byte rz sent was a CR
  std::chrono::steady_clock::time_point endedAt_{};
  int receiverEnd_ = -1;  // the relay's end of rz's socket
  int rz_ = -1;
  int status_ = -1;
  std::atomic<bool> stop_{false};
  int telnetState_ = 0;
  std::thread relay_;
};

// How many children of this process are named `name` (zombies included).
int ChildrenNamed(const std::string& name);

}  // namespace quillbrook::testing
