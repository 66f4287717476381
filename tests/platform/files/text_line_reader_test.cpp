/*
 * The tests feed TextFile bytes in chosen pieces and check the lines it returns, cut at 255
 * characters. All but the last use a MemoryFile, whose pieces decide where a CR LF or a long line
 * is split; the last opens a real file, so that the split falls on TextFile's own chunk size.
 * Whether a CR was just seen, or a long line is being skipped, has to carry over from one chunk to
 * the next.
 */
#include "platform/files/text_line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/files_linux.h"
#include "platform/system/program_end.h"
#include "support/fake_environment.h"
#include "support/memory_file.h"
#include "support/scratch_directory.h"

namespace quillbrook {
namespace {

// AtEnd is asked before the first read, so an empty file gives no lines and not one empty line.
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
  // Rows that leave this out are read with CR as the line end, where a lone LF is an ordinary
  // character.
  LineEnds lineEnds = LineEnds::kCarriageReturn;
};

TEST(TextFile, ReadsLinesByTheDoorsRules) {
  const std::string longLine(300, 'x');
  const std::string kept(255, 'x');
  // Three empty lines come from CR LF, CR, CR LF: an LF is swallowed only straight after a CR, and
  // a CR after a CR ends a line of its own.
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
    testing::MemoryFile file(c.chunks);
    EXPECT_EQ(ReadAllLines(file, c.lineEnds), c.lines) << c.what;
  }
}

TEST(TextFile, ReadingPastTheEndGivesEmptyLines) {
  testing::MemoryFile file(std::vector<std::string>{"only\r\n"});
  TextFile text(file);
  EXPECT_EQ(text.ReadLine(), "only");
  EXPECT_TRUE(text.AtEnd());
  EXPECT_EQ(text.ReadLine(), "");
  EXPECT_EQ(text.ReadLine(), "");
  EXPECT_TRUE(text.AtEnd());
}

TEST(TextFile, FailedReadRaisesTheFilesDosError) {
  testing::MemoryFile file(std::vector<std::string>{"first\r\n", "second"});
  // Pieces count from 0, so the first line is still served and the error comes only when the
  // second is asked for.
  file.failAtPiece = 1;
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
  // Of the 100000 characters 255 are kept and 99745 skipped, yet no single request may exceed the
  // chunk size.
  testing::MemoryFile file(std::vector<std::string>{std::string(100000, 'y') + "\r\nz"});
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
  // Were the LF that opens the second chunk not swallowed, it would count as a character and stand
  // before the word.
  EXPECT_EQ(text.ReadLine(), "tail");
  EXPECT_TRUE(text.AtEnd());
}

}  // namespace
}  // namespace quillbrook
