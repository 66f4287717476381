/*
 * Runs a line over plain descriptors and gives other kinds a base to add to. The constructor
 * records the status flags that were found; Take adds O_NONBLOCK to them and GiveBack writes the
 * recorded values back. One descriptor may serve both directions, so the setup, teardown and poll
 * steps compare InFd with OutFd to avoid handling it twice.
 */
#include "platform/line/descriptor_end_linux.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/line/callers_line.h"

namespace quillbrook {

namespace {

void SetFlags(int fd, int flags) { fcntl(fd, F_SETFL, flags); }

bool ReachesStandardIo(const LineDescriptors& fds) {
  CallersLine line;
  line.AddDescriptor(fds.inFd);
  if (fds.outFd != fds.inFd) line.AddDescriptor(fds.outFd);
  return line.ReachesStandardIo();
}

// poll() reports these three even when no events were requested, so the output descriptor can be
// watched with an event mask of 0.
constexpr short kHungUp = POLLHUP | POLLERR | POLLNVAL;

}  // namespace

LinuxDescriptorEnd::LinuxDescriptorEnd(const FoundDescriptors& found)
    : found_(found),
      sharesStandardIo_(ReachesStandardIo(found.fds)) {}

// Inherited descriptors share their open file description with the BBS,
// so the non-blocking flag is the door's only while it holds the line.
void LinuxDescriptorEnd::Take() {
  if (taken_) return;
  SetFlags(InFd(), found_.inFlags | O_NONBLOCK);
  if (OutFd() != InFd()) SetFlags(OutFd(), found_.outFlags | O_NONBLOCK);
  taken_ = true;
  Took();
}

// Undoes Take in reverse: the kind's GivingBack runs while the descriptors are still non-blocking,
// then the flags return.
void LinuxDescriptorEnd::GiveBack() {
  if (!taken_) return;
  taken_ = false;
  GivingBack();
  if (OutFd() != InFd()) SetFlags(OutFd(), found_.outFlags);
  SetFlags(InFd(), found_.inFlags);
}

void LinuxDescriptorEnd::Close() {
  close(InFd());
  // Closing one number twice could hit an unrelated descriptor that has since reused it.
  if (OutFd() != InFd()) close(OutFd());
}

ssize_t LinuxDescriptorEnd::Write(const iovec* pieces, int count) {
  return writev(OutFd(), pieces, count);
}

CarrierAnswer LinuxDescriptorEnd::Carrier(bool peerSeenOpen) {
  if (peerSeenOpen) return CarrierAnswer::kPresent;
  pollfd fds[2] = {{InFd(), POLLIN | POLLRDHUP, 0}, {OutFd(), 0, 0}};
  nfds_t count = OutFd() == InFd() ? 1 : 2;
  // A zero timeout makes this a glance, never a wait; a failed poll() counts as present, so an
  // error alone does not end the call.
  if (poll(fds, count, 0) <= 0) return CarrierAnswer::kPresent;
  bool gone = (fds[0].revents & (kHungUp | POLLRDHUP)) != 0;
  if (count == 2 && (fds[1].revents & kHungUp)) gone = true;
  return gone ? CarrierAnswer::kGone : CarrierAnswer::kPresent;
}

}  // namespace quillbrook
