// The door on a real caller's line: a pty as a serial tty, a socketpair on
// standard I/O, a loopback TCP connection with telnet framing.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

#include "platform/screen/cp437.h"
#include "support/caller_end.h"
#include "support/pty_pair.h"
#include "support/remote_call_home.h"
#include "support/report_home.h"
#include "support/tcp_connection.h"

#ifdef QUILLBROOK_HAVE_VTERM
#include <vterm.h>
#endif

namespace quillbrook {
namespace {

using testing::CallerEnd;

// Each colour change starts with a reset, so the bold of a coloured cell cannot carry over into
// the next one. The frame itself is bold black, and kBar repeats the pair before every separator
// because the cell to its left has changed the colour.
const std::string kFrame = "\x1b[0m\x1b[1;30m";
const std::string kBar = kFrame + " | ";

// Exactly what the caller receives up to the closing pause.
const std::string kReportBytes =
    "\r\n\r\n\x1b[0m\x1b[0;36mQuillbrook v1.0:\x1b[0m\x1b[0;37m\r\n\r\n"
    "Welcome back, SAMPLE CALLER...\r\n\x1b[0m\x1b[0;37mCounting...\r\n\r\n\r\n\r\n" +
    kFrame + " .-----.----------------------.-------.-------.-------.-------.--------------.\r\n" +
    kBar + "\x1b[0m\x1b[1;36m001" + kBar + "\x1b[0m\x1b[1;37mMain Board          " + kBar +
    "\x1b[0m\x1b[1;32m    1" + kBar + "\x1b[0m\x1b[0;32m    -" + kBar + "\x1b[0m\x1b[1;31m    -" +
    kBar + "\x1b[0m\x1b[1;33m    1" + kBar + "\x1b[0m\x1b[1;35m        1000" + kFrame + " |\r\n" +
    kFrame + " `-----^----------------------^-------^-------^-------^-------^--------------'" +
    "\x1b[0m\x1b[0;37m\r\n\r\nPress a key...";

class CallerLineTest : public testing::RemoteCallHome {};

TEST_F(CallerLineTest, ReportArrivesByteForByteOnATtyAndAKeyEndsThePause) {
  testing::PtyPair pty = testing::OpenPtyPair();
  environment["QUILLBROOK_COM1"] = pty.slaveName;
  testing::DoorProcess door(Start());
  CallerEnd caller(pty.master);
  ASSERT_TRUE(caller.ReadUntil("Press a key...")) << caller.received;
  // Compared as a whole string, so a stray byte ahead of the greeting or between two colour codes
  // fails just as a missing one does.
  EXPECT_EQ(caller.received, kReportBytes);
  caller.Send("x");
  EXPECT_EQ(door.Wait(), 0);
  ExpectMinutesWrittenBack();
}

#ifdef QUILLBROOK_HAVE_VTERM
// Reads one row back as plain text for comparison. A cell never written to has a zero character
// and counts as a space, and anything outside ASCII becomes a question mark. Trailing blanks are
// cut; for a row of blanks only, find_last_not_of gives npos, npos + 1 wraps to 0 and the result
// is empty.
std::string RowText(VTermScreen* screen, int row) {
  std::string text;
  for (int col = 0; col < 80; ++col) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
    char32_t c = cell.chars[0] ? cell.chars[0] : U' ';
    text += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST_F(CallerLineTest, CallersTerminalShowsTheTableInTheSettingsColours) {
  testing::PtyPair pty = testing::OpenPtyPair();
  environment["QUILLBROOK_COM1"] = pty.slaveName;
  testing::DoorProcess door(Start());
  CallerEnd caller(pty.master);
  ASSERT_TRUE(caller.ReadUntil("Press a key..."));
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  std::string utf8;
  // The terminal is set to UTF-8 while the door sends CP437, so each byte is converted first. ESC,
  // CR and LF pass through unchanged: CP437 also has glyphs at those codes, and as glyphs they
  // would no longer move the cursor or set colours. The cast keeps bytes from 80h up from turning
  // negative where char is signed.
  for (char c : caller.received) utf8 += c == '\x1b' || c == '\r' || c == '\n' ? std::string(1, c) : std::string(Cp437ToUtf8(static_cast<uint8_t>(c)));
  vterm_input_write(vt, utf8.data(), utf8.size());
  // Looks for the table's data row by its content rather than at a fixed position. A value of 25
  // means it was not found, and the assertion then stops the test before a cell outside the screen
  // is read.
  int row = 0;
  while (row < 25 && RowText(screen, row).find("| 001 |") == std::string::npos) ++row;
  ASSERT_LT(row, 25);
  EXPECT_EQ(RowText(screen, row),
            " | 001 | Main Board           |     1 |     - |     - |     1 |         1000 |");
  VTermScreenCell number;
  vterm_screen_get_cell(screen, VTermPos{row, 3}, &number);  // the "0" of 001
  ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&number.fg));
  // The code 1;36 sets foreground 30 + 6, hence palette index 6, and the terminal keeps bold as a
  // separate attribute instead of choosing a brighter index.
  EXPECT_EQ(number.fg.indexed.idx, 6);  // cyan, bold
  EXPECT_TRUE(number.attrs.bold);
  // Below the data row come the bottom border (row + 1), an empty line (row + 2) and then the
  // prompt.
  EXPECT_EQ(RowText(screen, row + 3), "Press a key...");
  vterm_free(vt);
  caller.Send("x");
  EXPECT_EQ(door.Wait(), 0);
}
#endif

TEST_F(CallerLineTest, CallerHangingUpAtThePauseEndsWithNinetyNine) {
  testing::PtyPair pty = testing::OpenPtyPair();
  environment["QUILLBROOK_COM1"] = pty.slaveName;
  testing::DoorProcess door(Start());
  CallerEnd caller(pty.master);
  ASSERT_TRUE(caller.ReadUntil("Press a key..."));
  // No key is sent here, so the hang-up alone has to end the pause.
  caller.Close();
  EXPECT_EQ(door.Wait(), 99);
  EXPECT_NE(door.output.find("No carrier..., Exiting with error level 99."), std::string::npos)
      << door.output;
  ExpectMinutesWrittenBack();
}

TEST_F(CallerLineTest, SignalsFromTheBbsEndTheDoorWithItsRecordsWrittenBack) {
  // A hang-up signal counts as a lost caller and gives 99, while a request to terminate is an
  // orderly end and gives 0. Both must save the minutes.
  for (auto [signal, exitCode] : {std::pair{SIGHUP, 99}, std::pair{SIGTERM, 0}}) {
    testing::PtyPair pty = testing::OpenPtyPair();
    environment["QUILLBROOK_COM1"] = pty.slaveName;
    // Set again in each round because the previous one put 0 into the same record; the file has to
    // hold 45 before the next door starts and loads it.
    drop.SetInteger(drop_field::kMinutesLeft, 45);
    WriteDropFile();
    testing::DoorProcess door(Start());
    CallerEnd caller(pty.master);
    ASSERT_TRUE(caller.ReadUntil("Press a key..."));
    drop.SetInteger(drop_field::kMinutesLeft, 0);  // only the door's write-back can put 45 back
    door.Signal(signal);
    EXPECT_EQ(door.Wait(), exitCode) << signal;
    ExpectMinutesWrittenBack();
  }
}

TEST_F(CallerLineTest, StandardIoLineCarriesTheReportAndNothingElse) {
  int sockets[2];
  // Close-on-exec keeps the caller's end from slipping into the door process, where it would hold
  // the connection open after the caller has gone.
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
  environment["QUILLBROOK_COM1"] = "stdio";
  testing::DoorStart start = Start();
  start.standardInput = sockets[1];
  start.standardOutput = sockets[1];
  testing::DoorProcess door(start);
  // The door now has its own copies. Were this one left open, the caller would not see the end of
  // the stream when the door exits.
  close(sockets[1]);
  CallerEnd caller(sockets[0]);
  ASSERT_TRUE(caller.ReadUntil("Press a key...")) << caller.received;
  EXPECT_EQ(caller.received, kReportBytes);
  caller.Send("\r");
  EXPECT_EQ(door.Wait(), 0);
  ExpectMinutesWrittenBack();
}

// A raw TCP caller that never answers a telnet option: on telnet:N the
// report comes byte for byte after the door's offers (FFh doubled), once its
// short wait for answers has passed; a BBS that negotiated gets no offers.
// The client's later negotiation and an escaped FFh are no keys.
TEST_F(CallerLineTest, TelnetConnectionOffersCharacterModeDoublesFfAndTakesNegotiationOutOfTheKeys) {
  using namespace std::string_literals;
  // The literal is split because a hex escape takes in every hex digit that follows, and the C and
  // A of CALLER are hex digits. The FFh stands where the space was, so the name keeps its 13
  // characters.
  drop.SetText(drop_field::kUserName, "SAMPLE\xFF" "CALLER");
  WriteDropFile();
  std::string report = kReportBytes;
  report.replace(report.find("SAMPLE CALLER"), 13, "SAMPLE\xFF\xFF" "CALLER");
  // The field before holds what the caller gets ahead of the report. The offers are WILL ECHO,
  // WILL SUPPRESS-GO-AHEAD, WILL BINARY and DO BINARY; BINARY is option 0, so the literal needs
  // its s suffix or the string would stop at the first zero byte.
  const struct {
    const char* line;
    std::string before;
  } cases[] = {
      {"telnet:5", "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFB\x00\xFF\xFD\x00"s},
      {"telnet:5,negotiated", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    testing::TcpConnection tcp;
    ASSERT_TRUE(tcp.Connected());
    environment["QUILLBROOK_COM1"] = c.line;
    testing::DoorStart start = Start();
    // Passes the connection on under descriptor 5, the number that the telnet:5 line names.
    start.inherited = {{5, tcp.bbs}};
    testing::DoorProcess door(start);
    CallerEnd caller(tcp.TakeCaller());
    ASSERT_TRUE(caller.ReadUntil("Press a key...")) << caller.received;
    EXPECT_EQ(caller.received, c.before + report);
    // DO SUPPRESS-GO-AHEAD, WILL TERMINAL-TYPE, a subnegotiation naming xterm, and last a doubled
    // FFh, which stands for one data byte. The subnegotiation contains a zero byte, so the length
    // comes from sizeof, less the literal's own terminator.
    const char negotiation[] = "\xFF\xFD\x03\xFF\xFB\x18\xFF\xFA\x18\x00xterm\xFF\xF0\xFF\xFF";
    caller.Send(std::string(negotiation, sizeof negotiation - 1));
    usleep(200 * 1000);
    EXPECT_EQ(kill(door.Pid(), 0), 0);  // still waiting
    caller.Send("x");
    EXPECT_EQ(door.Wait(), 0);
  }
}

TEST_F(CallerLineTest, LineThatCannotBeUsedEndsWithItsCodeAndTheRecordsWrittenBack) {
  // One row for each way the line can fail. The last row uses the same closed socket as the one
  // before it but expects 207 instead of 99, so the interrupt setting has to be refused before the
  // carrier is asked.
  struct Case {
    const char* name;
    int comPort;
    uint8_t driverType;
    const char* lineVariable;  // QUILLBROOK_COM1; nullptr: unset
    int exitCode;
    const char* message;
    uint8_t uartIrq = 0;
  } cases[] = {
      {"no such tty", 1, 0, "/nonexistent/tty", 202, "Failed to open port..."},
      {"FOSSIL without a line", 1, 3, nullptr, 134, "Failed to open port..."},
      {"COM9", 9, 0, nullptr, 206, "Failed to open port..."},
      {"COM0", 0, 0, nullptr, 206, "Failed to open port..."},
      {"caller already gone", 1, 0, "fd:5", 99, "No carrier..."},
      {"IRQ without a vector", 1, 0, "fd:5", 207, "Failed to open port...", 16},
  };
  for (const Case& c : cases) {
    drop.SetByte(drop_field::kComPort, static_cast<uint8_t>(c.comPort));
    drop.SetByte(drop_field::kPortDriverType, c.driverType);
    drop.SetInteger(drop_field::kMinutesLeft, 45);
    WriteDropFile();
    SystemConfigRecord config = bbs_home::SampleSystemConfig();
    config.SetByte(config_field::kUartIrq, c.uartIrq);
    config.SetWord(config_field::kUartBase, c.uartIrq ? 0x3F8 : 0);
    bbs_home::WriteRecords(home / "BBS/EXPRESS.CF1", std::vector{config});
    // The environment outlives a round. Without the erase, the FOSSIL case would inherit
    // /nonexistent/tty from the first case instead of having no line at all.
    environment.erase("QUILLBROOK_COM1");
    if (c.lineVariable) environment["QUILLBROOK_COM1"] = c.lineVariable;
    int sockets[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
    close(sockets[0]);  // the caller's end is closed before the door starts
    testing::DoorStart start = Start();
    start.inherited = {{5, sockets[1]}};
    testing::DoorProcess door(start);
    close(sockets[1]);
    EXPECT_EQ(door.Wait(), c.exitCode) << c.name;
    // The local output must show the message and the code on lines of their own, for example
    // "Failed to open port..." and then "Error code: 202".
    EXPECT_NE(door.output.find(std::string("\r\n") + c.message + "\r\nError code: " +
                               std::to_string(c.exitCode) + "\r\n"),
              std::string::npos)
        << c.name << ": " << door.output;
    // The failure has to come before the greeting, so no part of the report may appear.
    EXPECT_EQ(door.output.find("Welcome back"), std::string::npos) << c.name;
    ExpectMinutesWrittenBack();
  }
}

TEST_F(CallerLineTest, WithoutCarrierCheckingAGoneCallerDoesNotEndTheDoor) {
  int sockets[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
  home.Write("DOOR/QUILLBY.INI", testing::kReportSettings);
  environment["QUILLBROOK_COM1"] = "fd:5";
  // The caller's end is closed before the door starts, as in the fd:5 case that ends with 99. With
  // these switches the door runs through to 0 although nobody is there to press a key.
  testing::DoorStart start = Start({"-N1", "-C"});
  start.inherited = {{5, sockets[1]}};
  close(sockets[0]);
  testing::DoorProcess door(start);
  close(sockets[1]);
  EXPECT_EQ(door.Wait(), 0);
  EXPECT_NE(door.output.find("Welcome back"), std::string::npos);
}

}  // namespace
}  // namespace quillbrook
