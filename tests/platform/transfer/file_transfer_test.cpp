/*
 * Checks TransferPercent row by row on a fresh TransferProgress, with the row's name printed when
 * a percentage differs. With a size of 0 the file number decides: 0 percent before any file, 100
 * once file 1 is reached.
 */
#include "platform/transfer/file_transfer.h"

#include <gtest/gtest.h>

namespace quillbrook {
namespace {

TEST(TransferPercentTest, ShareOfTheCurrentFile) {
  struct Case {
    const char* what;
    int fileNumber;
    // The 5 GB row does not fit in 32 bits.
    uint64_t bytesSent, fileSize;
    int percent;
  } cases[] = {
      {"nothing started", 0, 0, 0, 0},
      {"empty file", 1, 0, 0, 100},
      {"a third, rounded down", 1, 1, 3, 33},
      {"almost whole", 2, 999, 1000, 99},
      {"whole", 1, 1000, 1000, 100},
      {"sender counted past the size", 1, 1200, 1000, 100},
      {"file of 5 GB", 1, 2500000000ull, 5000000000ull, 50},
  };
  for (const Case& c : cases) {
    TransferProgress progress;
    progress.fileNumber = c.fileNumber;
    progress.bytesSent = c.bytesSent;
    progress.fileSize = c.fileSize;
    EXPECT_EQ(TransferPercent(progress), c.percent) << c.what;
  }
}

}  // namespace
}  // namespace quillbrook
