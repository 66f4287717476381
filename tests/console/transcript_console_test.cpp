// The local console with standard output a pipe: a transcript of what was
// written, characters as UTF-8, and no escape sequence whatever comes in.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "console/make_local_console.h"

namespace quillbrook {
namespace {

class TranscriptConsoleTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds_), 0);
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    console_ = MakeLocalConsole(LocalScreenTarget::kTranscript, fds_[1]);
  }
  void TearDown() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  void Write(std::string_view bytes) {
    for (char c : bytes) console_->WriteChar(static_cast<uint8_t>(c));
  }
  std::string ReadAll() {
    std::string text;
    char buffer[4096];
    ssize_t count;
    while ((count = read(fds_[0], buffer, sizeof buffer)) > 0) text.append(buffer, count);
    return text;
  }

  int fds_[2];
  std::unique_ptr<LocalConsole> console_;
};

TEST_F(TranscriptConsoleTest, CharactersAndLineEndsWithoutSequences) {
  Write("\x1b[1;33;44mQuillbrook\x1b[0m \xda\xc4\xbf\r\n");
  Write("\x1b]0;evil title\x07\x1b[6n\x1bP+q\x1b\\\r\n");  // OSC, DSR, DCS: never passed on
  Write("\x01\x1b[2J\x7f\xb0\xdb");
  console_->WritePlain("Error: No dropfile found!\x07\r\n\x1b[31m");
  EXPECT_EQ(ReadAll(), "");  // batched until the next wait
  console_->Flush();
  const std::string transcript = ReadAll();
  EXPECT_EQ(transcript,
            "Quillbrook ┌─┐\r\n"
            "]0;evil title[6nP+q\\\r\n"
            "☺⌂░█"
            "Error: No dropfile found!\r\n←[31m");
  EXPECT_EQ(transcript.find('\x1b'), std::string::npos);
  EXPECT_EQ(transcript.find('\x07'), std::string::npos);
}

TEST_F(TranscriptConsoleTest, WithoutDirectScreenEveryWriteGoesOutAtOnce) {
  console_->SetDirectScreen(false);
  Write("ab");
  EXPECT_EQ(ReadAll(), "ab");
  console_->WritePlain("\xc4\r\n");
  EXPECT_EQ(ReadAll(), "─\r\n");
}

TEST_F(TranscriptConsoleTest, CursorAndAttributeFollowTheScreen) {
  Write("\x1b[5;10Hx\x1b[1;31m");
  EXPECT_EQ(console_->CursorColumn(), 11);
  EXPECT_EQ(console_->CursorRow(), 5);
  EXPECT_EQ(console_->TextAttribute(), 0x0C);
  console_->MoveCursor(81, 1);  // outside: ignored
  EXPECT_EQ(console_->CursorColumn(), 11);
  console_->SetTextAttribute(0x07);
  EXPECT_EQ(console_->TextAttribute(), 0x07);
}

TEST(HiddenConsole, KeepsTheScreenAndShowsNothing) {
  auto console = MakeLocalConsole(LocalScreenTarget::kNone);
  console->WritePlain("abc");
  console->Flush();
  console->Restore();
  EXPECT_EQ(console->CursorColumn(), 4);
}

}  // namespace
}  // namespace quillbrook
