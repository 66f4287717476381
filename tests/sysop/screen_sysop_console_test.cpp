/*
 * Presses hot keys on a real console with a real text screen and checks the bar, the door's facts
 * and the events a fake door records. ConsoleRig ties the three together. A test scripts the
 * fake's keys, files and transfer steps first, then calls Press; a mode that the hot key opens,
 * such as the chat or the name editor, takes its further keys from door.keys. When the door ends,
 * ProgramEnd comes out of Press, and PressToEnd turns it into the exit code.
 */
#include "sysop/screen_sysop_console.h"

#include <gtest/gtest.h>

#include "platform/screen/speaker.h"
#include "support/fake_sysop_door.h"
#include "support/sysop_key_codes.h"

namespace quillbrook {
namespace {

using testing::FakeSysopDoor;
using testing::Local;
using testing::LocalExtended;
using testing::Remote;

using namespace sysop_test;

// The facts are set before the first Refresh, which draws them on the bar. A test that changes a
// fact later needs a hot key or another Refresh before the bar can show it.
struct ConsoleRig {
  ConsoleRig() : screen(speaker), door(screen), console(screen) {
    door.facts.caller.name = "ANNA APPLEWOOD";
    door.facts.timeAllowed = 30;
    door.facts.minutesLeft = 30;
    door.facts.caller.securityLevel = 20;
    console.Attach(door);
    console.Refresh();
  }
  // Offers a key as the wait loop does, an extended one unless said
  // otherwise; the key must come back unchanged when it is not used.
  bool Press(uint8_t code, bool extended = true, KeySource source = KeySource::kTerminal) {
    LocalKey key{code, extended, source};
    bool used = console.HandleHotKey(key);
    // The code is compared for used keys too. A key that ends the door throws before this line is
    // reached.
    EXPECT_EQ(key.code, code);
    return used;
  }
  // A door that goes on fails the test and gives -1, which differs from the exit codes expected
  // below, 0 and 1.
  int PressToEnd(uint8_t code) {
    try {
      Press(code);
    } catch (const ProgramEnd& end) {
      return end.exitCode;
    }
    ADD_FAILURE() << "the door did not end";
    return -1;
  }
  // Columns and rows count from 1. Trailing blanks are kept, so the text is 80 characters long and
  // a test compares either a part of it or the full width.
  std::string BarRow(int row) {
    std::string text;
    for (int column = 1; column <= 80; ++column) text += static_cast<char>(screen.At(column, row).character);
    return text;
  }

  // Members are built in the order they are declared: the screen needs the speaker, and the door
  // and the console need the screen, so this order has to stay.
  SilentSpeaker speaker;
  TextScreen screen;
  FakeSysopDoor door;
  ScreenSysopConsole console;
};

TEST(SysopConsole, TimeAndLevelKeysStepWithinTheirRanges) {
  // Minutes step by 1 or 5 within 0 to 999 and the level by 5 within 0 to 255, cut at the limit:
  // 997 plus 5 gives 999 and 253 plus 5 gives 255. Minutes already outside, 1200 or -3, are left
  // alone by the key that would take them further, not pulled back into the range.
  struct Case {
    uint8_t key;
    int16_t minutes;
    uint16_t level;
    int16_t minutesAfter;
    uint16_t levelAfter;
  } cases[] = {
      {kUp, 30, 20, 31, 20},        {kUp, 999, 20, 999, 20},    {kUp, 1200, 20, 1200, 20},
      {kDown, 30, 20, 29, 20},      {kDown, 0, 20, 0, 20},      {kDown, -3, 20, -3, 20},
      {kPgUp, 30, 20, 35, 20},      {kPgUp, 997, 20, 999, 20},  {kPgDn, 30, 20, 25, 20},
      {kPgDn, 3, 20, 0, 20},        {kAltEquals, 30, 20, 30, 25}, {kAltEquals, 30, 253, 30, 255},
      {kAltEquals, 30, 255, 30, 255}, {kAltMinus, 30, 20, 30, 15}, {kAltMinus, 30, 3, 30, 0},
      {kAltMinus, 30, 0, 30, 0},
  };
  for (const Case& c : cases) {
    ConsoleRig rig;
    // These values are set after the rig has attached and refreshed, so the console must start
    // from the door's present facts, not from the 30 and 20 it drew at first.
    rig.door.facts.timeAllowed = c.minutes;
    rig.door.facts.caller.securityLevel = c.level;
    EXPECT_TRUE(rig.Press(c.key));
    EXPECT_EQ(rig.door.facts.timeAllowed, c.minutesAfter) << int(c.key) << " from " << c.minutes;
    EXPECT_EQ(rig.door.facts.caller.securityLevel, c.levelAfter) << int(c.key) << " from " << c.level;
  }
}

TEST(SysopConsole, FlagKeysToggleAndTheBarShowsTheChangeAtOnce) {
  ConsoleRig rig;
  EXPECT_NE(rig.BarRow(2).find("Vip No  Kill User No"), std::string::npos);
  // No Refresh follows the keys in this test, so handling a key has to redraw the bar by itself.
  rig.Press(kAltK);
  rig.Press(kAltV);
  EXPECT_TRUE(rig.door.facts.caller.killUser);
  EXPECT_TRUE(rig.door.facts.caller.vip);
  EXPECT_NE(rig.BarRow(2).find("Vip Yes  Kill User Yes"), std::string::npos);
  rig.Press(kAltK);
  EXPECT_FALSE(rig.door.facts.caller.killUser);
  rig.Press(kAltEquals);
  EXPECT_NE(rig.BarRow(2).find("LvL 25"), std::string::npos);
}

TEST(SysopConsole, PageKeysChooseWhatTheBarShowsAndF10TurnsItOff) {
  ConsoleRig rig;
  struct Case {
    uint8_t key;
    const char* shown;
  } cases[] = {{kF2, " Calls 0"}, {kF3, " UL(#/Mb) 0/0"}, {kF9, " Up/Dn"}, {kF1, " ANNA APPLEWOOD"}};
  // F1 comes last because its page is the one shown at the start: pressed first, it would pass
  // even if it did nothing.
  for (const Case& c : cases) {
    EXPECT_TRUE(rig.Press(c.key));
    EXPECT_EQ(rig.BarRow(1).substr(0, std::string(c.shown).size()), c.shown);
  }
  EXPECT_TRUE(rig.Press(kF10));
  // The bar takes two rows. Off, the window begins at row 1 and the bar's text is wiped; on again,
  // it begins at row 3 and the page chosen before is back.
  EXPECT_EQ(rig.screen.WindowTop(), 1);
  EXPECT_EQ(rig.BarRow(1), std::string(80, ' '));
  EXPECT_TRUE(rig.Press(kF10));
  EXPECT_EQ(rig.screen.WindowTop(), 3);
  EXPECT_EQ(rig.BarRow(1).substr(0, 5), " ANNA");
}

TEST(SysopConsole, RefreshFollowsTheClock) {
  ConsoleRig rig;
  // The minutes change with no key pressed, so Refresh alone has to bring the bar up to date.
  rig.door.facts.minutesLeft = 29;
  rig.console.Refresh();
  EXPECT_NE(rig.BarRow(2).find("Time left 29"), std::string::npos);
}

TEST(SysopConsole, KeysItDoesNotUseGoOnUnchanged) {
  ConsoleRig rig;
  // Plain characters and Enter and Esc go first, then two extended codes that are no hot keys. The
  // empty event list shows that a refused key asks nothing of the door.
  for (uint8_t key : {uint8_t{'a'}, uint8_t{'Y'}, uint8_t{13}, uint8_t{27}}) EXPECT_FALSE(rig.Press(key, false));
  for (uint8_t key : {uint8_t{203}, uint8_t{190}}) EXPECT_FALSE(rig.Press(key)) << int(key);
  EXPECT_TRUE(rig.door.events.empty());
  EXPECT_EQ(rig.door.facts.timeAllowed, 30);
}

// A typed CP437 character from 80h up has the code of some hot key (A0h is
// Alt-D, A6h Alt-L, C8h Up): typed, it is a character and nothing else.
TEST(SysopConsole, TypedCharactersAreNoHotKeysWhateverTheirCode) {
  // The counter is an int because a uint8_t would wrap from FFh to 0 and the loop would not end. A
  // new rig for each code and source keeps one key's effect from being undone by a later one, as a
  // second toggle would.
  for (int code = 0x80; code <= 0xFF; ++code) {
    for (KeySource source : {KeySource::kTerminal, KeySource::kMonitor}) {
      ConsoleRig rig;
      EXPECT_FALSE(rig.Press(static_cast<uint8_t>(code), false, source)) << code;
      EXPECT_TRUE(rig.door.events.empty()) << code;
      EXPECT_EQ(rig.door.facts.timeAllowed, 30) << code;
      EXPECT_EQ(rig.door.facts.caller.securityLevel, 20) << code;
      EXPECT_FALSE(rig.door.facts.caller.killUser || rig.door.facts.caller.vip) << code;
      EXPECT_EQ(rig.console.Page(), BarPage::kCaller) << code;
      EXPECT_TRUE(rig.console.BarOn()) << code;
    }
  }
}

TEST(SysopConsole, NoKeyIsUsedBeforeADoorIsAttached) {
  SilentSpeaker speaker;
  TextScreen screen(speaker);
  ScreenSysopConsole console(screen);
  LocalKey key{kAltH, true};
  EXPECT_FALSE(console.HandleHotKey(key));
  // Refresh must bear a missing door as well. The window still begins at row 1, so no bar was put
  // up.
  console.Refresh();
  EXPECT_EQ(screen.WindowTop(), 1);
}

TEST(SysopConsole, HangUpThrowOutAndLockoutEndTheDoor) {
  {
    ConsoleRig rig;
    EXPECT_EQ(rig.PressToEnd(kAltH), 0);
    EXPECT_EQ(rig.door.events, std::vector<std::string>{"hang up"});
  }
  {
    ConsoleRig rig;
    EXPECT_EQ(rig.PressToEnd(kAltD), 1);
    EXPECT_EQ(rig.door.printed, "\r\nStandby as control returns to Brambly Hedge BBS\r\n");
  }
  {
    ConsoleRig rig;
    EXPECT_EQ(rig.PressToEnd(kAltL), 0);
    EXPECT_EQ(rig.door.facts.caller.securityLevel, 0);
    // The comparison covers the order: the lockout text has to go out before the line is dropped,
    // or the caller would not see it.
    EXPECT_EQ(rig.door.events, (std::vector<std::string>{"show C:\\PCB\\GEN\\LOCKOUT", "hang up"}));
  }
}

TEST(SysopConsole, ChatEchoesBothSidesInTheirColoursUntilTheSysopEndsIt) {
  ConsoleRig rig;
  // kAltC is AEh, so as a typed character from either side it is shown as text. The caller's Esc
  // is ignored too; the extended Alt-C at the end is what closes the chat. The caller's 8 rubs out
  // the k.
  rig.door.keys = {Local('H'),        Local(kAltC),       Remote('i'), Remote(27), Remote(kAltC),
                   Local(13),         Remote('o'),        Remote('k'), Remote(8),  LocalExtended(kUp),
                   LocalExtended(kF2), LocalExtended(kAltC)};
  EXPECT_TRUE(rig.Press(kAltC));
  const std::string sysop = "\x1b[1;33m", caller = "\x1b[1;36m";
  // A colour goes before each key that shows something, even when the same side typed the one
  // before. The caller's Esc and the extended keys add nothing, not even a colour.
  EXPECT_EQ(rig.door.printed, "\r\n" + sysop + "H" + sysop + "\xAE" + caller + "i" + caller + "\xAE" + sysop + "\r\n" +
                                  caller + "o" + caller + "k" + caller + "\b \b");
  EXPECT_EQ(rig.door.events.at(1), "show C:\\PCB\\GEN\\CHATSTART");
  EXPECT_EQ(rig.door.events.back(), "show C:\\PCB\\GEN\\CHATEND");
  // A hot key pressed in the chat is the chat's: the bar's keys work, the
  // others do nothing.
  EXPECT_EQ(rig.door.facts.timeAllowed, 30);
  EXPECT_EQ(rig.console.Page(), BarPage::kHistory);
  // The window begins at row 3 and the opening line break leads to row 4, where H, AEh and i fill
  // columns 1 to 3. Enter leads to row 5, where the o stays and the k in column 2 has been rubbed
  // out.
  EXPECT_EQ(rig.screen.At(1, 4).character, 'H');  // the chat begins on a line of its own
  EXPECT_EQ(rig.screen.At(2, 4).character, 0xAE);
  EXPECT_EQ(rig.screen.At(1, 5).character, 'o');
  EXPECT_EQ(rig.screen.At(2, 5).character, ' ');
}

TEST(SysopConsole, ChatLinesWrapAtTheWindowsEdge) {
  ConsoleRig rig;
  for (int i = 0; i < 85; ++i) rig.door.keys.push_back(Remote('x'));
  rig.door.keys.push_back(Local(27));
  rig.Press(kAltC);
  // Column 80 stays empty, because a character due there goes to the next line first. Of the 85
  // letters 79 stand on row 4 and the other 6 on row 5, so column 7 there is blank.
  EXPECT_EQ(rig.screen.At(79, 4).character, 'x');
  EXPECT_EQ(rig.screen.At(80, 4).character, ' ');
  EXPECT_EQ(rig.screen.At(6, 5).character, 'x');
  EXPECT_EQ(rig.screen.At(7, 5).character, ' ');
}

TEST(SysopConsole, ShellTellsTheCallerRunsAndFlushesBeforeTheWelcome) {
  ConsoleRig rig;
  EXPECT_TRUE(rig.Press(kAltJ));
  // Both texts land in one printed string, so it is the events that prove the order: the caller is
  // told before the shell starts, and the flush comes between its end and the welcome.
  EXPECT_EQ(rig.door.events, (std::vector<std::string>{"print", "shell", "flush", "print"}));
  EXPECT_NE(rig.door.printed.find("please wait"), std::string::npos);
  EXPECT_NE(rig.door.printed.find("Welcome back"), std::string::npos);
}

// The shell runs on the door's own terminal: not when that is the caller's
// line, not for a monitor's key. Refused, it tells the sysop and no one else.
TEST(SysopConsole, ShellIsRefusedOffTheSysopsOwnTerminal) {
  // In the second case both reasons hold, and the notice about the caller's line wins.
  struct Case {
    bool terminalIsCallersLine;
    KeySource source;
    const char* notice;
  } cases[] = {
      {true, KeySource::kTerminal, " No shell here: the sysop's terminal is the caller's line"},
      {true, KeySource::kMonitor, " No shell here: the sysop's terminal is the caller's line"},
      {false, KeySource::kMonitor, " No shell from a node monitor: it would run on the door's own terminal"},
  };
  for (const Case& c : cases) {
    ConsoleRig rig;
    rig.door.terminalIsCallersLine = c.terminalIsCallersLine;
    // A refused shell key still counts as used, so it does not go on to the door as input.
    EXPECT_TRUE(rig.Press(kAltJ, true, c.source));
    EXPECT_TRUE(rig.door.events.empty()) << c.notice;
    EXPECT_EQ(rig.BarRow(2).substr(0, std::string(c.notice).size()), c.notice);
  }
}

TEST(SysopConsole, TypeFileAsksForANameOnTheBar) {
  ConsoleRig rig;
  rig.door.files = {"NEWS"};
  // The caller's Q is left out and 8 rubs out the X, so N, E, W, S remain when Enter takes the
  // name.
  rig.door.keys = {Local('N'), Remote('Q'), Local('E'), Local('X'), Local(8), Local('W'), Local('S'), Local(13)};
  EXPECT_TRUE(rig.Press(kAltT));
  EXPECT_EQ(rig.door.events, std::vector<std::string>{"type NEWS"});
  EXPECT_EQ(rig.BarRow(1).substr(0, 5), " ANNA");  // the page is back

  // The fake door has just NEWS, so this name is refused. The notice stands on the bar's second
  // row, with the page's first row untouched above it.
  rig.door.keys = {Local('/'), Local('t'), Local('m'), Local('p'), Local(13)};
  rig.Press(kAltT);
  EXPECT_EQ(rig.BarRow(2).substr(0, 23), " No file to show: /tmp ");
  rig.Press(kF1);  // the next hot key clears the notice
  EXPECT_EQ(rig.BarRow(2).substr(0, 10), " Baud rate");

  // The events are emptied first, so that the check below sees whether Esc after a letter still
  // asked the door for a file.
  rig.door.events.clear();
  rig.door.keys = {Local('N'), Local(27)};
  rig.Press(kAltT);
  EXPECT_TRUE(rig.door.events.empty());
}

// The bar tells how typing ended. The name keeps the sysop's typed letters
// from 80h up (the door gets the host's UTF-8 for them); extended keys
// change nothing of it.
TEST(SysopConsole, TypeFileTellsHowItEndedAndTheNameKeepsTypedLetters) {
  struct Case {
    TypedFile typed;
    std::string notice;
  } cases[] = {
      {TypedFile::kShown, " Baud rate"},
      {TypedFile::kStopped, " Typing stopped: Caf\x82"},
      {TypedFile::kUnreadable, " File cannot be read: Caf\x82"},
      {TypedFile::kReadFailed, " Typing stopped, a read failed: Caf\x82"},
  };
  for (const Case& c : cases) {
    ConsoleRig rig;
    // 82h is é in CP437 and C3 A9 in UTF-8: the door is asked for the UTF-8 name, while the bar
    // shows the typed byte.
    rig.door.files = {"Caf\xC3\xA9"};
    rig.door.typed = c.typed;
    rig.door.keys = {Local('C'), Local('a'), LocalExtended(kUp), Local('f'), Local(0x82), LocalExtended(203), Local(13)};
    EXPECT_TRUE(rig.Press(kAltT));
    EXPECT_EQ(rig.door.events, std::vector<std::string>{"type Caf\xC3\xA9"});
    EXPECT_EQ(rig.BarRow(2).substr(0, c.notice.size()), c.notice);
    // Up would add a minute as a hot key; inside the name editor it must change neither the name
    // nor the time.
    EXPECT_EQ(rig.door.facts.timeAllowed, 30);
  }
}

TEST(SysopConsole, TheNameBeingTypedShowsOnTheBarAndIsCutAtTheField) {
  ConsoleRig rig;
  std::string question, answer;
  // The hook overwrites both strings at each wait for a key, so the checks see the bar as it stood
  // at the last one.
  rig.door.onWaitKey = [&] {
    question = rig.BarRow(1);
    answer = rig.BarRow(2);
  };
  for (int i = 0; i < 100; ++i) rig.door.keys.push_back(Local('a'));
  rig.door.keys.push_back(Local(13));
  rig.Press(kAltT);
  std::string expected(ScreenSysopConsole::kNameField, 'a');
  EXPECT_EQ(question.substr(0, 22), " File to type to the c");
  // The full row is compared: a space, the field and the cursor mark make 80 columns, which holds
  // for a field of 78. The letters typed beyond it are dropped.
  EXPECT_EQ(answer, " " + expected + "_");
  EXPECT_EQ(rig.door.events, std::vector<std::string>{"type " + expected});
}

TEST(SysopConsole, SendFileFollowsTheTransferOnTheBarThenTellsTheEnd) {
  ConsoleRig rig;
  std::string question;
  rig.door.onWaitKey = [&] { question = rig.BarRow(1); };
  rig.door.keys = {Local('u'), Remote('x'), Local('p'), Local(13)};
  // The first step has no file and a total of 0, so the bar shows the typed name and no
  // percentage. After that 51200 of 204800 gives 25%. The caller's x among the keys does not get
  // into the name.
  rig.door.sendSteps = {{0, "", 0, 0}, {1, "up", 51200, 204800}, {1, "up", 204800, 204800}};
  rig.door.sendResult = "not sent: Transfer incomplete";
  EXPECT_TRUE(rig.Press(kAltS));
  EXPECT_EQ(question.substr(0, 27), " File to send to the caller");
  EXPECT_EQ(rig.door.events, std::vector<std::string>{"send up"});
  EXPECT_EQ(rig.door.barDuringSend, (std::vector<std::string>{" Sending up, waiting for the caller",
                                                              " Sending 51200 of 204800 bytes (25%): up",
                                                              " Sending 204800 of 204800 bytes (100%): up"}));
  EXPECT_EQ(rig.BarRow(1).substr(0, 5), " ANNA");
  EXPECT_EQ(rig.BarRow(2).substr(0, 31), " not sent: Transfer incomplete ");

  // A long name is cut at the bar's edge; the figures stay.
  std::string name(70, 'n');
  rig.door.keys.clear();
  for (char c : name) rig.door.keys.push_back(Local(static_cast<uint8_t>(c)));
  rig.door.keys.push_back(Local(13));
  rig.door.sendSteps = {{1, name, 7, 10}};
  rig.Press(kAltS);
  // The figures take 30 columns with their spaces, so 50 of the name's 70 letters fit.
  EXPECT_EQ(rig.door.barDuringSend.back(), (" Sending 7 of 10 bytes (70%): " + name).substr(0, 80));

  // Esc at the name sends nothing.
  rig.door.events.clear();
  rig.door.keys = {Local('u'), Local(27)};
  rig.Press(kAltS);
  EXPECT_TRUE(rig.door.events.empty());
}

TEST(SysopConsole, AnEndInsideAModeLeavesTheConsoleUsable) {
  ConsoleRig rig;
  rig.door.keys = {Local('a')};  // then the script runs out: the door ends
  // The exception leaves from the chat's own wait for a key, past whatever the chat would do at a
  // normal end. The console must still be attached and take the next hot key.
  EXPECT_THROW(rig.Press(kAltC), ProgramEnd);
  EXPECT_TRUE(rig.Press(kF2));
}

}  // namespace
}  // namespace quillbrook
