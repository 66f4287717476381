#include "platform/files/text_line_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/files/files_linux.h"
#include "platform/system/program_end.h"
#include "support/fake_environment.h"
#include "support/scratch_directory.h"

namespace quillbrook {
namespace {

// A file that hands out its contents in the chunks given, one per Read (cut
// further when the reader asks for less), and can fail a read. Chunks are
// never empty: a read of 0 bytes is the end of the data.
class ChunkedFile : public File {
 public:
  explicit ChunkedFile(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {}

  long Read(uint8_t* buffer, size_t count) override {
    ++reads;
    if (next_ == failAtRead) {
      lastError_ = 30;
      return -1;
    }
    if (next_ >= chunks_.size()) return 0;
    std::string& chunk = chunks_[next_];
    size_t n = std::min(count, chunk.size());
    std::memcpy(buffer, chunk.data(), n);
    largestRequest = std::max(largestRequest, count);
    chunk.erase(0, n);
    if (chunk.empty()) ++next_;
    return static_cast<long>(n);
  }
  long Write(const uint8_t*, size_t) override { return -1; }
  bool Seek(uint64_t) override { return false; }
  int64_t Position() override { return -1; }
  int64_t Size() override { return -1; }
  bool Close() override { return true; }
  uint8_t LastError() const override { return lastError_; }

  size_t failAtRead = SIZE_MAX;
  size_t reads = 0;
  size_t largestRequest = 0;

 private:
  std::vector<std::string> chunks_;
  size_t next_ = 0;
  uint8_t lastError_ = 0;
};

std::vector<std::string> ReadAllLines(File& file, LineEnds lineEnds) {
  TextFile text(file, lineEnds);
  std::vector<std::string> lines;
  while (!text.AtEnd()) lines.push_back(text.ReadLine());
  return lines;
}

struct LineCase {
  const char* what;
  std::vector<std::string> chunks;
  std::vector<std::string> lines;
  LineEnds lineEnds = LineEnds::kCarriageReturn;
};

TEST(TextFile, ReadsLinesByTheDoorsRules) {
  const std::string longLine(300, 'x');
  const std::string kept(255, 'x');
  const LineCase cases[] = {
      {"empty file", {}, {}},
      {"CR LF is one line end", {"a\r\nb\r\n"}, {"a", "b"}},
      {"bare CR ends a line", {"a\rb\r"}, {"a", "b"}},
      {"last line without end", {"a\r\nb"}, {"a", "b"}},
      {"empty lines", {"\r\n\r\r\n"}, {"", "", ""}},
      {"LF before CR is a character", {"\n\r\n"}, {"\n"}},
      {"lone LF is a character", {"a\nb\nc"}, {"a\nb\nc"}},
      {"CR CR LF", {"a\r\r\n"}, {"a", ""}},
      {"LF of a split CR LF", {"a\r", "\nb\r", "\n"}, {"a", "b"}},
      {"line split across chunks", {"ab", "c\r", "\nd"}, {"abc", "d"}},
      {"Ctrl-Z ends the file", {"a\r\nb\x1a" "c\r\nd\r\n"}, {"a", "b"}},
      {"Ctrl-Z at a line start", {"a\r\n\x1a" "b\r\n"}, {"a"}},
      {"Ctrl-Z after a split CR", {"a\r", "\x1a" "b"}, {"a"}},
      {"Ctrl-Z alone", {"\x1a"}, {}},
      {"long line cut, rest skipped", {longLine + "\r\nnext"}, {kept, "next"}},
      {"long line over chunks", {longLine.substr(0, 200), longLine.substr(200) + "\r", "\nnext"}, {kept, "next"}},
      {"Ctrl-Z in a skipped tail", {longLine + "\x1a" "z\r\n"}, {kept}},
      {"255 exactly", {kept + "\r"}, {kept}},
      {"lone LF ends a line", {"a\nb\r\nc\rd\n"}, {"a", "b", "c", "d"}, LineEnds::kCarriageReturnOrLineFeed},
      {"LF CR is two ends", {"a\n\rb"}, {"a", "", "b"}, LineEnds::kCarriageReturnOrLineFeed},
      {"split CR LF, LF mode", {"a\r", "\n", "b"}, {"a", "b"}, LineEnds::kCarriageReturnOrLineFeed},
  };
  for (const LineCase& c : cases) {
    ChunkedFile file(c.chunks);
    EXPECT_EQ(ReadAllLines(file, c.lineEnds), c.lines) << c.what;
  }
}

TEST(TextFile, ReadingPastTheEndGivesEmptyLines) {
  ChunkedFile file({"only\r\n"});
  TextFile text(file);
  EXPECT_EQ(text.ReadLine(), "only");
  EXPECT_TRUE(text.AtEnd());
  EXPECT_EQ(text.ReadLine(), "");
  EXPECT_EQ(text.ReadLine(), "");
  EXPECT_TRUE(text.AtEnd());
}

TEST(TextFile, FailedReadRaisesTheFilesDosError) {
  ChunkedFile file({"first\r\n", "second"});
  file.failAtRead = 1;
  TextFile text(file);
  EXPECT_EQ(text.ReadLine(), "first");
  try {
    text.ReadLine();
    FAIL() << "no run-time error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number, 30);
  }
}

TEST(TextFile, ReadsInBoundedChunks) {
  ChunkedFile file({std::string(100000, 'y') + "\r\nz"});
  TextFile text(file);
  EXPECT_EQ(text.ReadLine().size(), 255u);
  EXPECT_EQ(text.ReadLine(), "z");
  EXPECT_EQ(file.largestRequest, TextFile::kChunkSize);
}

TEST(TextFile, CrLfAcrossTheChunkBoundaryOfARealFile) {
  testing::ScratchDirectory scratch;
  testing::FakeEnvironment environment;
  std::string first(TextFile::kChunkSize - 1, 'a');  // the CR is the chunk's last byte
  scratch.Write("SPLIT.TXT", first + "\r\n" + "tail\r\n");
  LinuxFileSystem files(environment);
  OpenResult opened = files.Open(scratch / "split.txt", open_mode::kRead | open_mode::kDenyWrite);
  ASSERT_TRUE(opened.file);
  TextFile text(*opened.file);
  EXPECT_EQ(text.ReadLine(), first.substr(0, 255));
  EXPECT_FALSE(text.AtEnd());
  EXPECT_EQ(text.ReadLine(), "tail");
  EXPECT_TRUE(text.AtEnd());
}

}  // namespace
}  // namespace quillbrook
