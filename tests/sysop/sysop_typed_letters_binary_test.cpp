// The door binary and the sysop's accented letters: typed at the door's
// terminal or at a node monitor (UTF-8), each is the CP437 character it
// is, although its byte equals the code of some hot key.
#include "support/sysop_binary_rig.h"

namespace quillbrook {
namespace {

// Each letter's CP437 byte is the code of the hot key named.
struct TypedLetter {
  const char* name;
  const char* utf8;
};
const TypedLetter kLetters[] = {
    {"AltD", "á"}, {"AltL", "ª"}, {"AltK", "Ñ"}, {"AltEquals", "ë"}, {"AltMinus", "ê"}, {"Up", "╚"}, {"AltJ", "ñ"},
};

struct Place {
  const char* name;
  bool atMonitor;
};

class TypedLetterAtThePause : public testing::SysopBinaryRig,
                              public ::testing::WithParamInterface<std::tuple<TypedLetter, Place>> {};

// The letter is the key the pause waits for: the report ends as it ends
// for any key, and nothing of the hot key with the same code happens.
TEST_P(TypedLetterAtThePause, EndsThePauseAndActsAsNoHotKey) {
  const auto& [letter, place] = GetParam();
  UseMarkingShell();
  int exitCode = -1;
  if (place.atMonitor) {
    StartOnStandardIoWithMonitor();
    monitor.SendKeys({letter.utf8}, true);
    exitCode = door->Wait();
  } else {
    StartAtTerminal();
    terminal.SendKeys({letter.utf8}, true);
    exitCode = ExitCodeAtTerminal();
  }
  EXPECT_EQ(exitCode, 0);
  DropFileRecord written = DropFileOnDisk();
  EXPECT_EQ(written.Word(drop_field::kSecurityLevel), drop.Word(drop_field::kSecurityLevel));
  EXPECT_EQ(written.Byte(drop_field::kKillUser), 0);
  int16_t left = written.Integer(drop_field::kMinutesLeft);
  EXPECT_TRUE(left == 45 || left == 44) << left;
  EXPECT_FALSE(ShellRan());
  EXPECT_EQ(caller->received.find("Standby"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Letters, TypedLetterAtThePause,
                         ::testing::Combine(::testing::ValuesIn(kLetters),
                                            ::testing::Values(Place{"Terminal", false}, Place{"Monitor", true})),
                         [](const auto& info) {
                           return std::string(std::get<1>(info.param).name) + "TypesTheCodeOf" +
                                  std::get<0>(info.param).name;
                         });

class TypedLettersInModes : public testing::SysopBinaryRig {};

// In a chat the sysop's letters reach the caller; the one whose byte is
// Alt-C's code does not end the chat, Alt-C itself does.
TEST_F(TypedLettersInModes, ChatEchoesThemToTheCaller) {
  const std::string sysopColour = "\x1b[1;33m";
  SystemConfigRecord config = bbs_home::SampleSystemConfig();
  config.SetText(config_field::kChatSysopColour, sysopColour);
  bbs_home::WriteRecords(home / "BBS/EXPRESS.CF1", std::vector{config});
  home.Write("BBS/DISPLAY/CHATEND", "Back to the door\r\n");
  StartAtTerminal();
  terminal.SendKeys({"M-c"});
  terminal.SendKeys({"áª«ñ"}, true);
  std::string echoed;
  for (char c : std::string("\xA0\xA6\xAE\xA4")) echoed += sysopColour + c;
  EXPECT_TRUE(caller->ReadUntil(echoed)) << caller->received;
  terminal.SendKeys({"M-c"});
  EXPECT_TRUE(caller->ReadUntil("Back to the door\r\n")) << caller->received;
  caller->Send("x");
  EXPECT_EQ(ExitCodeAtTerminal(), 0);
}

// A name typed on the bar keeps its accented letters, and names the host's
// file that the sysop sees with them.
TEST_F(TypedLettersInModes, NameOnTheBarKeepsThem) {
  home.Write("DOOR/Café.txt", "Fresh coffee\r\n");
  StartAtTerminal();
  terminal.SendKeys({"M-t"});
  ASSERT_TRUE(terminal.WaitForRowWith(0, "File to type")) << terminal.Capture();
  terminal.SendKeys({"Café.txt"}, true);
  EXPECT_TRUE(terminal.WaitForRowWith(1, "Café.txt_")) << terminal.Capture();
  terminal.SendKeys({"Enter"});
  EXPECT_TRUE(caller->ReadUntil("Fresh coffee")) << caller->received;
  caller->Send("x");
  EXPECT_EQ(ExitCodeAtTerminal(), 0);
}

}  // namespace
}  // namespace quillbrook
