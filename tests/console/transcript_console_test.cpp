// The local console with standard output a pipe: a transcript of what was
// written, characters as UTF-8, and no escape sequence whatever comes in.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "console/make_local_console.h"
#include "platform/screen/transcript_presenter.h"
#include "support/reference_screen.h"
#include "support/test_text.h"

namespace quillbrook {
namespace {

class TranscriptConsoleTest : public ::testing::Test {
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

// A pipe nobody reads never holds up the call: at most 64 KB waits for it,
// the rest is left out, and once the pipe drains one marker line says how
// much, before the text goes on.
TEST_F(TranscriptConsoleTest, APipeNobodyReadsCutsTheTranscriptWithOneMarker) {
  ASSERT_GT(fcntl(fds_[1], F_SETPIPE_SZ, 4096), 0);
  std::string given;
  char line[32];
  for (int n = 0; given.size() < 300 * 1024; ++n) {
    std::snprintf(line, sizeof line, "line %09d\r\n", n);  // 16 bytes: whole lines fill 64 KB
    Write(line);
    given += line;
    if (n % 100 == 0) console_->Flush();  // each wait tries the pipe again
  }
  console_->Flush();
  // The pipe drains; every flush writes what fits.
  std::string read;
  for (int round = 0; round < 1000 && read.find("bytes]\r\n") == std::string::npos; ++round) {
    read += ReadAll();
    console_->Flush();
  }
  read += ReadAll();
  const size_t marker = read.find("[transcript cut: ");
  ASSERT_NE(marker, std::string::npos);
  // What the pipe got is the start of the text (a line cut in its middle
  // gets its end first); the marker counts the rest.
  std::string kept = read.substr(0, marker);
  if (given.compare(0, kept.size(), kept) != 0 && kept.ends_with("\r\n")) kept.resize(kept.size() - 2);
  EXPECT_EQ(given.compare(0, kept.size(), kept), 0);
  EXPECT_GE(kept.size(), TranscriptPresenter::kMaxHeld - 16);
  EXPECT_LE(kept.size(), 4096 + TranscriptPresenter::kMaxHeld);
  EXPECT_EQ(read.substr(marker), "[transcript cut: " + std::to_string(given.size() - kept.size()) + " bytes]\r\n");
  // After the marker the transcript goes on, and the marker came once.
  Write("after\r\n");
  console_->Flush();
  EXPECT_EQ(ReadAll(), "after\r\n");
}

// write() calls this process has made so far, failed ones included.
long WriteCalls() {
  std::ifstream io("/proc/self/io");
  std::string name;
  long value = 0;
  while (io >> name >> value) {
    if (name == "syscw:") return value;
  }
  return -1;
}

// While the pipe is full the text is held or cut without a write() for
// every character; the next flush tries the pipe again.
TEST_F(TranscriptConsoleTest, AFullPipeCostsNoWriteForEveryCharacter) {
  ASSERT_GT(fcntl(fds_[1], F_SETPIPE_SZ, 4096), 0);
  Write(std::string(8192, 'x'));  // the pipe is full, 4 KB held
  const long before = WriteCalls();
  ASSERT_GE(before, 0);
  Write(std::string(100000, 'y'));
  EXPECT_LT(WriteCalls() - before, 10);
  ReadAll();
  console_->Flush();
  EXPECT_EQ(ReadAll().substr(0, 8), "xxxxxxxx");
}

// A line cut in the middle gets its end before the marker.
TEST_F(TranscriptConsoleTest, MarkerStartsALineOfItsOwn) {
  ASSERT_GT(fcntl(fds_[1], F_SETPIPE_SZ, 4096), 0);
  const size_t given = 4096 + TranscriptPresenter::kMaxHeld;  // more than pipe and hold take
  Write(std::string(given, 'x'));
  console_->Flush();
  Write("yz");  // cut: no room
  std::string read;
  for (int round = 0; round < 1000 && read.find("bytes]") == std::string::npos; ++round) {
    read += ReadAll();
    console_->Flush();
  }
  const size_t kept = read.find_first_not_of('x');
  ASSERT_NE(kept, std::string::npos);
  EXPECT_EQ(read.substr(kept), "\r\n[transcript cut: " + std::to_string(given - kept + 2) + " bytes]\r\n");
}

// Lines of 16 bytes, numbered, so that what was kept shows where it ends.
std::string NumberedLines(size_t size) {
  std::string text;
  char line[32];
  for (int n = 0; text.size() < size; ++n) {
    std::snprintf(line, sizeof line, "line %09d\r\n", n);
    text += line;
  }
  return text;
}

// What a transcript read to its end holds: the start of what was given,
// then, when something was left out, one marker line that counts it.
void ExpectStartThenMarker(const std::string& read, const std::string& given, bool cut) {
  const size_t marker = read.find("[transcript cut: ");
  if (!cut) {
    EXPECT_EQ(marker, std::string::npos);
    EXPECT_EQ(read, given);
    return;
  }
  ASSERT_NE(marker, std::string::npos) << read.substr(read.size() > 100 ? read.size() - 100 : 0);
  std::string kept = read.substr(0, marker);
  if (given.compare(0, kept.size(), kept) != 0 && kept.ends_with("\r\n")) kept.resize(kept.size() - 2);
  EXPECT_EQ(given.compare(0, kept.size(), kept), 0);
  EXPECT_EQ(read.substr(marker),
            "[transcript cut: " + std::to_string(given.size() - kept.size()) + " bytes]\r\n");
}

// Held text takes part in the waits: once the pipe has room, a wait wakes
// and the text and its marker go out with no print to carry them.
TEST_F(TranscriptConsoleTest, WhatIsHeldGoesOutInTheWaitsOnceThePipeHasRoom) {
  ASSERT_GT(fcntl(fds_[1], F_SETPIPE_SZ, 4096), 0);
  const std::string given = NumberedLines(100 * 1024);
  Write(given);
  console_->Flush();
  ASSERT_TRUE(console_->HoldsOutput());
  std::string read;
  for (int wait = 0; wait < 1000 && console_->HoldsOutput(); ++wait) {
    read += ReadAll();
    WaitSet set;
    console_->AddToWait(set);
    ASSERT_EQ(set.count, 1u);
    ASSERT_EQ(poll(set.fds.data(), set.count, 1000), 1);
    console_->TakeReady(set);
  }
  read += ReadAll();
  ExpectStartThenMarker(read, given, true);
  // Nothing held: a wait no longer watches the pipe, which has room now.
  WaitSet set;
  console_->AddToWait(set);
  EXPECT_EQ(set.count, 0u);
}

// At the end, what the pipe has not taken is given up, and the marker line
// still fits after what it took last, whether the reader is still there or
// has stopped for good.
TEST_F(TranscriptConsoleTest, TheEndGivesUpWhatIsHeldAndTheMarkerEndsTheTranscript) {
  struct Case {
    const char* name;
    size_t given;
    bool readOnce;  // the reader empties the pipe once, then stops
    bool cut;
  } cases[] = {
      {"all taken", 3000, false, false},
      {"held, nobody reads", 20 * 1024, false, true},
      {"held, the reader empties the pipe once", 20 * 1024, true, true},
      {"cut, the reader empties the pipe once", 100 * 1024, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ASSERT_GT(fcntl(fds_[1], F_SETPIPE_SZ, 4096), 0);
    const std::string given = NumberedLines(c.given);
    Write(given);
    console_->Flush();
    std::string read = c.readOnce ? ReadAll() : "";
    console_->Close();
    EXPECT_FALSE(console_->HoldsOutput());
    EXPECT_FALSE(fcntl(fds_[1], F_GETFL) & O_NONBLOCK);  // the descriptor's flags are back
    read += ReadAll();
    ExpectStartThenMarker(read, given, c.cut);
  }
}

// What a transcript console writes to its pipe for the bytes, written
// with the given call while nobody reads the pipe, and then read out, a
// wait after each read.
std::string TranscriptOf(std::string_view bytes, void (*write)(LocalConsole&, std::string_view),
                         int pipeSize = 1 << 20) {
  int ends[2];
  if (pipe(ends) != 0) return "(no pipe)";
  fcntl(ends[0], F_SETFL, O_NONBLOCK);
  fcntl(ends[1], F_SETPIPE_SZ, pipeSize);
  std::string read;
  {
    auto console = MakeLocalConsole(LocalScreenTarget::kTranscript, ends[1]);
    write(*console, bytes);
    char buffer[65536];
    for (int round = 0; round < 1000; ++round) {
      console->Flush();
      ssize_t count;
      while ((count = ::read(ends[0], buffer, sizeof buffer)) > 0) read.append(buffer, static_cast<size_t>(count));
      if (!console->HoldsOutput()) break;
    }
  }
  close(ends[0]);
  close(ends[1]);
  return read;
}

std::string TranscriptByRule(std::string_view bytes) {
  testing::ReferenceScreen reference;
  reference.Write(bytes);
  return reference.Transcript();
}

// Display files written a byte at a time, a printed line at a time or in
// pieces that cut their sequences: the transcript is the same, and it is
// the one its rule gives.
TEST(TranscriptOfDisplayFiles, IsTheSameHoweverTheBytesAreWritten) {
  using namespace std::literals;
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"ANSI art", "\x1b[1;33;44m\xc9\xcd\xcd\xbb\x1b[0m\r\n\xba Hi \xba\r\n\xc8\xcd\xcd\xbc\x1b[5;10H\xb0\xb1\xb2\xdb\r\n"},
      {"control glyphs and sounds", std::string("\x01\x02\x00\x7f bell\x07 back\x08space\x1b\r\n"sv)},
      {"a line that wraps", std::string(200, 'w') + "\xc4\r\n"},
      {"lone line ends", "a\rb\nc\r\n\n\n\xdb"},
      {"unknown and abandoned sequences", "\x1b[5X \x1b[1;;2H \x1bX \x1b[1;2;3;4;5;6m \x1b[?7h\x1b[=3h\r\n"},
      {"a form feed and a clear", "before\x0c after\x1b[2J end\x1b[K\r\n"},
      {"many lines", testing::NumberedLines(1, 3000)},
  };
  const auto byteByByte = +[](LocalConsole& console, std::string_view bytes) {
    for (char c : bytes) console.WriteChar(static_cast<uint8_t>(c));
  };
  const auto printedLines = +[](LocalConsole& console, std::string_view bytes) {
    while (!bytes.empty()) {
      const size_t end = std::min(bytes.find('\n'), bytes.size() - 1) + 1;
      console.WriteText(bytes.substr(0, end));
      bytes.remove_prefix(end);
    }
  };
  const auto cutPieces = +[](LocalConsole& console, std::string_view bytes) {
    for (size_t at = 0; at < bytes.size(); at += 7) console.WriteText(bytes.substr(at, 7));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string expected = TranscriptByRule(c.bytes);
    EXPECT_EQ(TranscriptOf(c.bytes, byteByByte), expected);
    EXPECT_EQ(TranscriptOf(c.bytes, printedLines), expected);
    EXPECT_EQ(TranscriptOf(c.bytes, cutPieces), expected);
  }
  // Past what a full pipe holds the rest is cut, at the same character
  // however it came: whole characters are kept up to the limit.
  for (size_t before : {size_t{0}, size_t{1}, size_t{2}}) {
    SCOPED_TRACE(before);
    const std::string ansiArt =
        std::string(4096 + TranscriptPresenter::kMaxHeld - 20 - before, 'x') + std::string(40, '\xc4') + "\r\n";
    const std::string cut = TranscriptOf(ansiArt, byteByByte, 4096);
    ASSERT_NE(cut.find("[transcript cut: "), std::string::npos);
    EXPECT_TRUE(TranscriptOf(ansiArt, printedLines, 4096) == cut);
    EXPECT_TRUE(TranscriptOf(ansiArt, cutPieces, 4096) == cut);
  }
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
