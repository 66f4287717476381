/*
 * Tests showing a text file to the caller: which file a name leads to, how its bytes are cut into
 * lines, and when it is not shown. Each test writes files into the fixture's home and calls Shown,
 * which returns what that one call put on the console. A file that cannot be shown gives empty
 * output, not an error text.
 */
#include "output/display_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/door_fixture.h"

namespace quillbrook {
namespace {

class DisplayFileTest : public ::testing::Test {
 protected:
  DisplayFileTest() {
    door.flags.timeLimitOn = false;
    door.caller.pageLength = 24;
  }
  std::string Shown(std::string_view name) {
    // Emptied first, so that a test can call Shown repeatedly and still compare whole outputs.
    fx.console.written.clear();
    ShowDisplayFile(door, name);
    return fx.console.written;
  }

  testing::DoorFixture fx;
  // Refers into fx, so it has to stay declared after it.
  Door& door = fx.door;
};

// The files are added from the weakest name to the strongest, so each new one must take over from
// those already there: .PCB and .ASC, then .ANS, then the bare name. The lower-case request also
// shows that a name is found whatever its case.
TEST_F(DisplayFileTest, TheNameAloneThenAnsAscPcbWhateverAnsiSays) {
  fx.home.Write("WELCOME.ASC", "asc\r\n");
  fx.home.Write("WELCOME.PCB", "pcb\r\n");
  EXPECT_EQ(Shown("C:\\WELCOME"), "asc\r\n");
  fx.home.Write("WELCOME.ANS", "ans\r\n");
  for (bool ansi : {false, true}) {
    door.flags.ansiOn = ansi;
    EXPECT_EQ(Shown("C:\\WELCOME"), "ans\r\n") << ansi;
  }
  EXPECT_EQ(Shown("C:\\welcome.pcb"), "pcb\r\n");
  fx.home.Write("WELCOME", "bare\r\n");
  EXPECT_EQ(Shown("C:\\WELCOME"), "bare\r\n");
  EXPECT_EQ(Shown("C:\\GOODBYE"), "");
  // A directory is no display file, under its own name or with an extension.
  fx.home.MakeDirectory("DIR.ANS");
  EXPECT_EQ(Shown("C:\\DIR"), "");
  EXPECT_EQ(Shown("C:\\DIR.ANS"), "");
}

// Only CR LF ends a line, and a line keeps at most 255 characters; the rest is dropped, not
// carried to the next one. So 300 bare LFs are one line cut to 255. An empty file still shows one
// blank line.
TEST_F(DisplayFileTest, FileTextRules) {
  struct Case {
    const char* name;
    std::string contents;
    std::string shown;
  } cases[] = {
      {"Ctrl-Z ends the file", "a\r\nb\x1a\r\nc\r\n", "a\r\nb\r\n"},
      {"LF alone is a character", std::string(300, '\n'), std::string(255, '\n') + "\r\n"},
      {"lines cut to 255", std::string(300, 'x') + "\r\ny\r\n", std::string(255, 'x') + "\r\ny\r\n"},
      {"no end at the last line", "a\r\nb", "a\r\nb\r\n"},
      {"empty file", "", "\r\n"},
  };
  for (const Case& c : cases) {
    fx.home.Write("F", c.contents);
    EXPECT_EQ(Shown("C:\\F"), c.shown) << c.name;
  }
}

TEST_F(DisplayFileTest, AFileAnotherProgramWritesShowsNothingAndIsOnlyRead) {
  const std::string path = fx.home.Write("F", "text\r\n");
  int writer = open(path.c_str(), O_RDWR);
  // The braces zero the start and length, which makes the lock cover the whole file. An
  // F_OFD_SETLK lock belongs to the open file, so it conflicts with a second open in this same
  // process; a plain F_SETLK lock would not.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  ASSERT_EQ(fcntl(writer, F_OFD_SETLK, &lock), 0);
  EXPECT_EQ(Shown("C:\\F"), "");
  // Closing the descriptor releases the lock, which the next check needs.
  close(writer);
  // A file the door may not write is still shown: it is opened for reading.
  chmod(path.c_str(), 0444);
  EXPECT_EQ(Shown("C:\\F"), "text\r\n");
}

// A file's lines get the same treatment as other output: the name macro is filled in, and with
// ANSI off both kinds of colour code are removed.
TEST_F(DisplayFileTest, LinesGoThroughTheOutputPath) {
  door.caller.name = "SYSOP TEST";
  door.flags.ansiOn = false;
  fx.home.Write("F", "Hi @USERNAME@|07@X0F!\r\n");
  EXPECT_EQ(Shown("C:\\F"), "Hi SYSOP TEST!\r\n");
}

}  // namespace
}  // namespace quillbrook
