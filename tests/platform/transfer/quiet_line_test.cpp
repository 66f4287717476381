// The caller's input after a transfer, on a fake clock and a fake line whose
// bytes arrive at set times, as they would on a real one.
#include "platform/transfer/quiet_line.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/fake_clock.h"
#include "support/fake_serial_line.h"
#include "support/fake_transfer_watch.h"

namespace quillbrook {
namespace {

// Bytes that reach the line at set milliseconds after the start; a wait
// ends at the next arrival that falls within it.
struct Arrivals {
  Arrivals(testing::FakeClock& clock, testing::FakeSerialLine& line, std::multimap<uint64_t, std::string> at)
      : clock(clock), line(line), at(std::move(at)) {
    clock.onWait = [this](WaitSet& set) {
      uint64_t deadline = set.timeoutMs < 0 ? UINT64_MAX : nowMs + static_cast<uint64_t>(set.timeoutMs);
      if (this->at.empty() || this->at.begin()->first > deadline) {
        nowMs = deadline;  // the clock moves on to the deadline itself
        return false;
      }
      auto next = this->at.begin();
      this->clock.AdvanceMs(next->first - nowMs);
      nowMs = next->first;
      this->line.QueueIncoming(next->second);
      this->at.erase(next);
      return true;
    };
  }
  testing::FakeClock& clock;
  testing::FakeSerialLine& line;
  std::multimap<uint64_t, std::string> at;
  uint64_t nowMs = 0;
};

std::string Left(testing::FakeSerialLine& line) { return std::string(line.incoming.begin(), line.incoming.end()); }

// How long the discard lasted on the clock, in ms, and what the line held
// for the door once every arrival had come.
struct Discarded {
  double ms;
  std::string left;
};

Discarded Discard(const std::string& held, std::multimap<uint64_t, std::string> arrivals, testing::FakeTransferWatch& watch,
                  bool answerOwed = false) {
  testing::FakeClock clock;
  testing::FakeSerialLine line;
  line.QueueIncoming(held);
  Arrivals timed(clock, line, std::move(arrivals));
  DiscardInputUntilQuiet(line, watch, clock, TransferProgress{}, answerOwed);
  double ms = clock.ticks * 1000 / kTicksPerSecond;
  while (!timed.at.empty()) {
    WaitSet set;
    clock.Wait(set);
  }
  return {ms, Left(line)};
}

TEST(DiscardInputUntilQuietTest, WhatComesUntilTheLineIsQuietIsThrownAway) {
  struct Case {
    const char* what;
    std::string held;  // in the line when the transfer ends
    std::multimap<uint64_t, std::string> arrivals;
    double endsAtMs;  // give or take a tick
    std::string left;
  } cases[] = {
      {"quiet", "", {}, 495, ""},
      {"held bytes", "\x18\x18\x08\x08", {}, 495, ""},
      {"a reply, then a key", "", {{200, "\x18\x18\x18\x08\x08\x08"}, {2000, "k"}}, 695, "k"},
      {"replies a while", "", {{300, "a"}, {600, "b"}, {900, "c"}}, 1395, ""},
  };
  for (const Case& c : cases) {
    testing::FakeTransferWatch watch;
    Discarded discarded = Discard(c.held, c.arrivals, watch);
    EXPECT_NEAR(discarded.ms, c.endsAtMs, 60) << c.what;
    EXPECT_EQ(discarded.left, c.left) << c.what;
    EXPECT_GT(watch.checks, 0) << c.what;
    EXPECT_TRUE(watch.over) << c.what;
  }
}

// After the door's cancel, the receiver's answer (its own cancel, five CAN
// in a row) may come late: the line still held much of the file when the
// cancel went. Until it has come a quiet line is no end; the CAN of a
// receiver's headers (each starts "**", CAN, "B") is no answer.
TEST(DiscardInputUntilQuietTest, AfterTheCancelTheReceiversAnswerIsAwaited) {
  const std::string answer = "\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18\x08\x08\x08\x08\x08";
  const std::string header = "**\x18" "B0900000000a87c\r\x8a";
  struct Case {
    const char* what;
    std::string held;
    std::multimap<uint64_t, std::string> arrivals;
    double endsAtMs;
    std::string left;
  } cases[] = {
      {"the answer already there", answer, {{2000, "k"}}, 495, "k"},
      {"the answer at once", "", {{100, answer}, {2000, "k"}}, 595, "k"},
      {"the answer in pieces", "", {{100, "\x18\x18\x18"}, {200, "\x18\x18\x08"}, {2000, "k"}}, 695, "k"},
      {"the answer late", "", {{2500, answer}, {4000, "k"}}, 2995, "k"},
      {"headers, then the answer", header, {{300, header}, {1500, answer}, {4000, "k"}}, 1995, "k"},
      {"no answer", "", {{300, header}, {6000, "k"}}, 5000, "k"},
  };
  for (const Case& c : cases) {
    testing::FakeTransferWatch watch;
    Discarded discarded = Discard(c.held, c.arrivals, watch, true);
    EXPECT_NEAR(discarded.ms, c.endsAtMs, 60) << c.what;
    EXPECT_EQ(discarded.left, c.left) << c.what;
  }
}

// A caller who never stops sending holds the door five seconds, no longer;
// what comes after is the door's again.
TEST(DiscardInputUntilQuietTest, ACallerWhoNeverStopsIsCutOff) {
  std::multimap<uint64_t, std::string> flood;
  for (uint64_t ms = 0; ms < 8000; ms += 100) flood.emplace(ms, "x");
  flood.emplace(8000, "k");
  testing::FakeTransferWatch watch;
  Discarded discarded = Discard("", flood, watch);
  EXPECT_NEAR(discarded.ms, 5000, 60);
  EXPECT_GE(discarded.left.size(), 25u);
  EXPECT_EQ(discarded.left.back(), 'k');
}

TEST(DiscardInputUntilQuietTest, AWatchThatStopsEndsItAtOnce) {
  testing::FakeClock clock;
  testing::FakeSerialLine line;
  Arrivals arrivals(clock, line, {{100, "a"}, {200, "b"}});
  testing::FakeTransferWatch watch;
  watch.stop = TransferStop::kQuit;
  DiscardInputUntilQuiet(line, watch, clock, TransferProgress{});
  EXPECT_EQ(watch.checks, 1);
  EXPECT_EQ(clock.ticks, 0u);
}

}  // namespace
}  // namespace quillbrook
