#include "output/macros.h"

#include <gtest/gtest.h>

#include "bbs_home/bbs_home.h"
#include "call/call_macros.h"
#include "output/door_printer.h"
#include "output/output_path.h"
#include "records/bbs_records.h"
#include "support/door_fixture.h"

namespace quillbrook {
namespace {

class MacrosTest : public ::testing::Test {
 protected:
  MacrosTest() {
    door.macroActions = &macroActions;
    DropFileRecord& d = drop;
    d = bbs_home::SampleDropFile();
    d.SetWord(drop_field::kMessagesPosted, 40000);  // unsigned: never negative
    d.SetWord(drop_field::kMessagesReceived, 12);
    d.SetWord(drop_field::kLastConference, 7);
    d.SetWord(drop_field::kUploadCount, 13);
    d.SetWord(drop_field::kDownloadCount, 14);
    d.SetWord(drop_field::kRatio, 15);
    d.SetWord(drop_field::kRatioType, 2);
    d.SetWord(drop_field::kComputerType, 1);
    d.SetWord(drop_field::kTimePerDay, 16);
    d.SetWord(drop_field::kTopUploadCps, 17);
    d.SetWord(drop_field::kTopDownloadCps, 18);
    d.SetLong(drop_field::kDailyDownloadBytes, 123456);
    d.SetLong(drop_field::kUploadBytes, -5);  // signed
    d.SetLong(drop_field::kDownloadBytes, 2000000000);
    d.SetByte(drop_field::kActiveConference, 2);
    d.SetByte(drop_field::kCallerNode, 3);
    SystemConfigRecord& c = config;
    c = bbs_home::SampleSystemConfig();
    c.SetText(config_field::ComputerTypeName(1), "AMIGA 500");
    door.flags.nodeNumber = 2;
    door.callTime = {45, 10, 0};
    fx.clock.now = {1996, 12, 21, 6, 10, 12, 5};
    bbs_home::WriteRecords(fx.Path("CONFER.CFG"),
                           std::vector{bbs_home::MakeConference("Main Board", ""),
                                       bbs_home::MakeConference("Second", "")});
    ReadRecords();
  }
  // The door's caller and board as the records module reads them from the
  // records below.
  void ReadRecords() {
    door.caller = CallerFromRecord(drop);
    door.board = BoardFromRecord(config);
  }
  std::string Expanded(std::string line) {
    ReadRecords();
    ExpandMacros(PrinterOf(door).macros, line);
    return line;
  }
  void ListDoor(size_t entry, std::string_view name, uint8_t security) {
    config.SetText(config_field::DoorName(entry), name);
    config.SetByte(config_field::DoorSecurity(entry), security);
    ReadRecords();
  }

  testing::DoorFixture fx;
  Door& door = fx.door;
  DropFileRecord drop;
  SystemConfigRecord config;
  CallMacroActions macroActions{door};  // the doors and prompts run as in a call
};

TEST_F(MacrosTest, EachValueMacroReadsItsField) {
  struct Case {
    const char* line;
    const char* expected;
  } cases[] = {
      {"<@CLREOL@>", "<\x1b[0K>"},
      {"<@USERNAME@>", "<SAMPLE CALLER>"},
      {"<@LOCATION@>", "<Brookside, Quillshire>"},
      {"<@BOARDNAME@>", "<Quillbrook Sample BBS>"},
      {"<@SYSOP@>", "<Quillbrook Sample BBS>"},
      {"<@BBSLOCATION@>", "<Quillshire>"},
      {"<@KITVERSION@>", "<2.70>"},
      {"<@SECLEVEL@>", "< 10>"},
      {"<@PHONENR@>", "<555-0134>"},
      {"<@LASTTIME@>", "<21:04>"},
      {"<@LASTDATE@>", "<12-01-96>"},
      {"<@LASTCONF@>", "<  7>"},
      {"<@MPOSTED@>", "<40000>"},
      {"<@MRECEIVED@>", "<12>"},
      {"<@UPS@>", "<13>"},
      {"<@DOWNS@>", "<14>"},
      {"<@RATIO@>", "<15>"},
      {"<@RATIOTYPE@>", "<BYTES ONLY>"},
      {"<@COMPUTERTYPE@>", "<AMIGA 500>"},
      {"<@TIMEDAY@>", "<16>"},
      {"<@TOPUPCPS@>", "<17>"},
      {"<@TOPDOWNCPS@>", "<18>"},
      {"<@DOWNBDAY@>", "<123456>"},
      {"<@UPK@>", "<-5>"},
      {"<@DOWNK@>", "<2000000000>"},
      {"<@CONFNAME@>", "<Second>"},
      {"<@CALLS@>", "<42>"},
      {"<@TIMELEFT@>", "< 33>"},
      {"<@DATE@>", "<Sat 1996-12-21>"},
      {"<@TIME@>", "<10:12:05>"},
      {"<@NODENR@>", "<3>"},  // the drop file's node, not the -N node
      {"<@TOTALCALLS@>", "<0>"},
      {"<@TODAYCALLS@>", "<0>"},
      {"<@BAUD@>", "<28800>"},
      {"<@MOREOFF@>", "<>"},
      {"<@MOREON@>", "<>"},
      {"<@CLS@>", "<\x1b[2J>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expanded(c.line), c.expected) << c.line;
}

TEST_F(MacrosTest, MatchingIsExactAndCoversEveryOccurrence) {
  struct Case {
    const char* line;
    const char* expected;
  } cases[] = {
      {"Hi @USERNAME@, @USERNAME@!", "Hi SAMPLE CALLER, SAMPLE CALLER!"},
      {"@username@ @NOSUCH@ @USERNAME", "@username@ @NOSUCH@ @USERNAME"},
      {"@@USERNAME@@", "@SAMPLE CALLER@"},
      {"@CLS@@CLS@@CLREOL@", "\x1b[2J\x1b[2J\x1b[0K"},
      {"@X0F@USERNAME@|07", "@X0FSAMPLE CALLER|07"},  // colour codes are left to their passes
  };
  for (const Case& c : cases) EXPECT_EQ(Expanded(c.line), c.expected) << c.line;
}

TEST_F(MacrosTest, RangesAndOddValues) {
  drop.SetWord(drop_field::kSecurityLevel, 1000);
  EXPECT_EQ(Expanded("@SECLEVEL@"), "1000");
  drop.SetWord(drop_field::kRatioType, 7);
  EXPECT_EQ(Expanded("[@RATIOTYPE@]"), "[]");
  const char* const ratioNames[] = {"FILES+BYTES", "FILES ONLY", "BYTES ONLY", "DISABLED"};
  for (uint16_t type = 0; type < 4; ++type) {
    drop.SetWord(drop_field::kRatioType, type);
    EXPECT_EQ(Expanded("@RATIOTYPE@"), ratioNames[type]);
  }
  // The last computer type whose entry fits into the record, and the first
  // that would not.
  config.SetText(config_field::ComputerTypeName(872), "LAST");
  drop.SetWord(drop_field::kComputerType, 872);
  EXPECT_EQ(Expanded("[@COMPUTERTYPE@]"), "[LAST]");
  for (uint16_t type : {873, 65535}) {
    drop.SetWord(drop_field::kComputerType, type);
    EXPECT_EQ(Expanded("[@COMPUTERTYPE@]"), "[]") << type;
  }
  fx.clock.now.hour = 11;  // 72 minutes into a call of 45
  EXPECT_EQ(Expanded("@TIMELEFT@"), "-27");
}

TEST_F(MacrosTest, EveryConfNameReadsTheConferenceAnew) {
  std::string line = "@CONFNAME@ then ";
  ExpandMacros(PrinterOf(door).macros, line);  // loads "Second"
  drop.SetByte(drop_field::kActiveConference, 1);
  bbs_home::WriteRecords(fx.Path("CONFER.CFG"),
                         std::vector{bbs_home::MakeConference("Renamed", "")});
  EXPECT_EQ(Expanded("@CONFNAME@/@CONFNAME@"), "Renamed/Renamed");
  // A conference that cannot be read keeps the name loaded before.
  drop.SetByte(drop_field::kActiveConference, 250);
  EXPECT_EQ(Expanded("@CONFNAME@"), "Renamed");
}

TEST_F(MacrosTest, InsertedValuesAreNeverTakenForMacros) {
  ListDoor(1, "X", 0);
  struct Case {
    const char* location;
    const char* line;
    const char* expected;
  } cases[] = {
      {"@CLS@", "<@LOCATION@>", "<@CLS@>"},
      {"@RUNDOOR:X@", "<@LOCATION@>", "<@RUNDOOR:X@>"},
      {"@PROMPTFILE:C:\\P@", "<@LOCATION@>", "<@PROMPTFILE:C:\\P@>"},
      {"@POS:40@", "<@LOCATION@>", "<@POS:40@>"},
      {"@LOCATION@", "<@LOCATION@>", "<@LOCATION@>"},  // nor the same macro
      {"@USERNAME@", "<@LOCATION@>", "<@USERNAME@>"},   // nor an earlier one
      // Half a macro in a value and half in the text around it is none.
      {"@CL", "<@LOCATION@S@>", "<@CLS@>"},
      {"@POS", "<@LOCATION@:30@x>", "<@POS:30@x>"},
  };
  fx.home.Write("P", "10\r\nframe\r\n");
  for (const Case& c : cases) {
    drop.SetText(drop_field::kUserLocation, c.location);
    EXPECT_EQ(Expanded(c.line), c.expected) << c.location;
  }
  EXPECT_TRUE(fx.launcher.runs.empty());
  EXPECT_TRUE(fx.clock.waits.empty());  // no prompt ran
}

// A caller's name printed in a line is a value: whatever macro it holds is
// shown as written and does nothing, a macro of the line itself that takes
// part of its name or column from it included. The same words in a sysop's
// text do their work.
TEST_F(MacrosTest, CallerTextIsShownAsWrittenWhereSysopTextExpands) {
  ListDoor(1, "NEWS", 0);
  fx.home.Write("P", "10\r\nframe\r\n");
  const std::string prompt = fx.Path("P");
  struct Case {
    std::string written;  // the line's own text before the caller's name
    std::string name;
    const char* sysopResult;  // written + name as a sysop's text
    size_t runs;
    size_t frameWaits;  // a prompt that ran waits once, in its first frame
  } cases[] = {
      {"", "@RUNDOOR:NEWS@", "", 1, 0},
      {"", "@PROMPTFILE:" + prompt + "@", "frame\x1b[5D\x1b[0K", 0, 1},
      {"", "@CLS@", "\x1b[2J", 0, 0},
      {"", "@CLREOL@", "\x1b[0K", 0, 0},
      {"", "ab@POS:06@x", "ab   x", 0, 0},
      {"", "@USERNAME@", "SAMPLE CALLER", 0, 0},
      {"", "@SECLEVEL@", " 10", 0, 0},
      {"@RUNDOOR:", "NEWS@", "", 1, 0},
      {"@PROMPTFILE:", prompt, "frame\x1b[5D\x1b[0K", 0, 1},
      {"ab@POS:", "06@x", "ab   x", 0, 0},
      {"@RUNDOOR:NE", "WS", "", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.written + c.name;
    fx.console.written.clear();
    fx.launcher.runs.clear();
    fx.clock.waits.clear();
    // A key that comes during a prompt's first frame ends it.
    fx.keyboard.onKeyWaiting = [this] {
      if (fx.clock.waits.size() == 1) fx.keyboard.keys = {'x'};
    };
    PrintText(PrinterOf(door), TextWithValues(c.written).AddValue(c.name));
    EXPECT_EQ(fx.console.written, text);
    EXPECT_TRUE(fx.launcher.runs.empty());
    EXPECT_TRUE(fx.clock.waits.empty());

    fx.console.written.clear();
    PrintText(PrinterOf(door), text);
    EXPECT_EQ(fx.console.written, c.sysopResult);
    EXPECT_EQ(fx.launcher.runs.size(), c.runs);
    EXPECT_EQ(fx.clock.waits.size(), c.frameWaits);
  }
}

// Colour codes in a value still colour it; only macros are held off.
TEST_F(MacrosTest, ColourCodesInCallerTextStillColour) {
  door.flags.ansiOn = true;
  PrintText(PrinterOf(door), "|14@X1F");
  const std::string colours = fx.console.written;
  fx.console.written.clear();
  PrintText(PrinterOf(door), TextWithValues("<").AddValue("|14@X1F@CLS@").Add("@CLS@>"));
  EXPECT_EQ(fx.console.written, "<" + colours + "@CLS@\x1b[2J>");
}

TEST_F(MacrosTest, PosPadsToTheColumn) {
  struct Case {
    const char* line;
    std::string expected;
  } cases[] = {
      {"Name:@POS:20@x", "Name:" + std::string(14, ' ') + "x"},
      {"Name:@POS:05@x", "Name:x"},
      {"Name:@POS:06@x", "Name:x"},
      {"Name:@POS:03@x", "Name:x"},
      {"@POS:10@x", std::string(9, ' ') + "x"},
      // Pipe codes still count three columns, "@X" codes none, values as inserted.
      {"|07Name@POS:10@x", "|07Name  x"},
      {"@X0FName@POS:10@x", "@X0FName     x"},
      {"@USERNAME@@POS:20@|", "SAMPLE CALLER      |"},
      // Each is measured with the spaces of the ones before.
      {"a@POS:05@b@POS:10@c", "a   b    c"},
      // Whatever the column characters are, eight characters go.
      {"ab@POS:x1@c", "abc"},
      {"ab@POS:-9@c", "abc"},
      {"ab@POS:5", "ab  "},
      {"ab@POS:", "ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expanded(c.line), c.expected) << c.line;
}

TEST_F(MacrosTest, ExpansionIsCutAtTheWorkLineLimit) {
  config.SetText(config_field::kBoardLocation, std::string(255, 'L'));
  std::string line;
  for (int i = 0; i < 19; ++i) line += "@BBSLOCATION@";
  // The fourth value fills the line to 1020 characters; what lay behind the
  // 1024th, the other macros among it, is gone.
  const std::string cut = std::string(1020, 'L') + "@BBS";
  EXPECT_EQ(Expanded(line), cut);
  // So a door behind the cut never runs.
  ListDoor(1, "NEWS", 0);
  EXPECT_EQ(Expanded("@BBSLOCATION@@BBSLOCATION@@BBSLOCATION@@BBSLOCATION@@RUNDOOR:NEWS@"),
            std::string(1020, 'L') + "@RUN");
  EXPECT_TRUE(fx.launcher.runs.empty());
}

TEST_F(MacrosTest, RunDoorRunsAListedDoorTheCallerMayUse) {
  fx.home.Write("news", "");
  const std::string newsPath = fx.Path("news");
  struct Case {
    const char* name;
    uint16_t securityLevel;
    std::vector<std::tuple<size_t, const char*, uint8_t>> doorList;
    bool runs;
  } cases[] = {
      {"news", 10, {{1, "NEWS", 10}}, true},
      {"news", 9, {{1, "NEWS", 10}}, false},
      {"NeWs", 255, {{100, "news", 255}}, true},            // the last entry counts
      {"news", 10, {{1, "NEWS", 50}, {2, "News", 5}}, true}, // too high: passed over
      {"new", 10, {{1, "NEWS", 0}}, false},
      // However the list reads, a name never leaves the home directory.
      {"..\\news", 10, {{1, "..\\NEWS", 0}}, false},
      {"../news", 10, {{1, "../NEWS", 0}}, false},
      {"C:news", 10, {{1, "C:NEWS", 0}}, false},
      {"..", 10, {{1, "..", 0}}, false},
  };
  for (const Case& c : cases) {
    config = bbs_home::SampleSystemConfig();
    for (const auto& [entry, name, security] : c.doorList) ListDoor(entry, name, security);
    drop.SetWord(drop_field::kSecurityLevel, c.securityLevel);
    fx.launcher.runs.clear();
    EXPECT_EQ(Expanded(std::string("a@RUNDOOR:") + c.name + "@b"), "ab") << c.name;
    ASSERT_EQ(fx.launcher.runs.size(), c.runs ? 1u : 0u) << c.name;
    if (c.runs) {
      EXPECT_EQ(fx.launcher.runs[0].first, newsPath) << c.name;
      EXPECT_EQ(fx.launcher.runs[0].second, std::vector<std::string>{"2"}) << c.name;
    }
  }
}

TEST_F(MacrosTest, RunDoorTakesTheNameUpToTheNextAt) {
  ListDoor(1, "NEWS", 0);
  ListDoor(2, "@X", 0);
  struct Case {
    const char* line;
    const char* expected;
    size_t runs;
  } cases[] = {
      {"<@RUNDOOR:news", "<", 1},                   // closed by the end of the line
      {"<@RUNDOOR:news@@RUNDOOR:news@>", "<>", 2},
      {"<@RUNDOOR:@X@>", "<>", 1},                  // the first character, whatever it is
      {"<@RUNDOOR:", "<", 0},
      {"<@RUNDOOR:news>@", "<", 0},
  };
  for (const Case& c : cases) {
    fx.launcher.runs.clear();
    EXPECT_EQ(Expanded(c.line), c.expected) << c.line;
    EXPECT_EQ(fx.launcher.runs.size(), c.runs) << c.line;
  }
}

}  // namespace
}  // namespace quillbrook
