/*
 * Runs ReadUntil on a real pipe while a second thread writes the pieces with pauses, so that a
 * text can arrive cut in two. Each case gives what was there before, what is written, whether the
 * writer closes its end, and the expected answer. The checks cover the answer, the bytes collected
 * and the time taken.
 */
#include "support/read_until.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace quillbrook::testing {
namespace {

struct ReadCase {
  const char* name;
  std::string before;               // received before the call
  std::vector<std::string> pieces;  // written one by one, 20 ms apart
  bool closeAfter;                  // the writer closes its end after them
  std::string text;
  int timeoutMs;
  bool found;
};

// GoogleTest finds this by its name and prints the case's name for a failed parameter.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class ReadUntilTable : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadUntilTable, FindsTheTextWhereverTheReadsCut) {
  const ReadCase& c = GetParam();
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::thread writer([&] {
    for (const std::string& piece : c.pieces) {
      // The pause lets the reader take one piece before the next is written; otherwise both could
      // come in a single read.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      (void)!write(ends[1], piece.data(), piece.size());
    }
    if (c.closeAfter) close(ends[1]);
  });
  std::string received = c.before;
  const auto start = std::chrono::steady_clock::now();
  const bool found = ReadUntil(ends[0], c.text, received, c.timeoutMs);
  const auto took = std::chrono::steady_clock::now() - start;
  // Joined before the checks, as a failed or finished read does not mean the writer is done with
  // the pipe.
  writer.join();
  EXPECT_EQ(found, c.found);
  std::string all = c.before;
  for (const std::string& piece : c.pieces) all += piece;
  EXPECT_EQ(received, all);  // nothing lost, nothing read past the pieces
  EXPECT_LT(took, std::chrono::seconds(5));  // a closed end does not wait out the time
  close(ends[0]);
  // When closeAfter is set the writer has closed this end already, and its number must not be
  // closed twice.
  if (!c.closeAfter) close(ends[1]);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, ReadUntilTable,
    ::testing::Values(
        ReadCase{"TextSplitAcrossTwoReads", "", {"..ab", "cd.."}, false, "abcd", 10000, true},
        ReadCase{"TextBegunBeforeTheCall", "xxab", {"cd"}, false, "abcd", 10000, true},
        ReadCase{"TextReceivedBeforeTheCall", "abcd", {}, false, "bc", 0, true},
        ReadCase{"ClosedEndEndsTheWait", "", {"ab"}, true, "abcd", 10000, false},
        ReadCase{"TimeUpWithoutTheText", "", {"ab"}, false, "abcd", 200, false}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillbrook::testing
