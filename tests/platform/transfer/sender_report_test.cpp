/*
 * Feeds a sender's stderr text to a SenderReportParser one byte at a time and compares the
 * finished report with the row's fields. Each row has its own parser, so files, sizes and messages
 * carry over only within that row's text.
 */
#include "platform/transfer/sender_report.h"

#include <gtest/gtest.h>

#include <string>

namespace quillbrook {
namespace {

struct Case {
  const char* what;
  // A CR ends a progress line just as LF ends the others: the unfinished "Bytes Sent:" after the
  // last CR must leave 1024 of 1048576 standing.
  std::string stderrBytes;
  int filesStarted;
  std::string file;
  uint64_t sent, size;
  std::string lastMessage;
};

TEST(SenderReportParserTest, ReadsFilesProgressAndTheLastMessage) {
  // In the last row the line has 9 + 300 characters and 191 of the x's are expected, so 200
  // characters are kept, the prefix included.
  const Case cases[] = {
      {"nothing yet", "", 0, "", 0, 0, ""},
      {"a file starts", "Sending: a.bin\n", 1, "a.bin", 0, 0, ""},
      {"progress is counted once its line ends",
       "Sending: a.bin\n\rBytes Sent:   1024/1048576   BPS:2462710  ETA 00:00  \rBytes Sent:",
       1, "a.bin", 1024, 1048576, ""},
      {"the closing line has no total and the size stays",
       "Sending: a.bin\n\rBytes Sent:   9216/1048576   BPS:1\rBytes Sent:1048576   BPS:5   \r\n"
       "\r\nTransfer complete\n",
       1, "a.bin", 1048576, 1048576, "Transfer complete"},
      {"the next file starts afresh",
       "Sending: a.bin\n\rBytes Sent:    100/    100 BPS:1\r\nSending: b.bin\n", 2, "b.bin", 0, 0,
       ""},
      {"an empty file", "Sending: empty\n\rBytes Sent:      0   BPS:0\r\n", 1, "empty", 0, 0, ""},
      {"a failure says why", "Sending: a.bin\nRetry 0: Got TIMEOUT\n\r\ntransfer incomplete\n", 1,
       "a.bin", 0, 0, "transfer incomplete"},
      {"an overlong line is cut", "Sending: " + std::string(300, 'x') + "\n", 1,
       std::string(191, 'x'), 0, 0, ""},
  };
  for (const Case& c : cases) {
    SenderReportParser parser;
    for (char byte : c.stderrBytes) parser.Feed(static_cast<uint8_t>(byte));
    const SenderReport& report = parser.Report();
    EXPECT_EQ(report.filesStarted, c.filesStarted) << c.what;
    EXPECT_EQ(report.file, c.file) << c.what;
    EXPECT_EQ(report.bytesSent, c.sent) << c.what;
    EXPECT_EQ(report.fileSize, c.size) << c.what;
    EXPECT_EQ(report.lastMessage, c.lastMessage) << c.what;
  }
}

}  // namespace
}  // namespace quillbrook
