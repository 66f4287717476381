#pragma once
// A door for the sysop console's tests: facts to change, a script of keys
// from either side, and a record of what was printed, shown and run. Prints
// land on a text screen as the door's console would put them there.
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/screen/text_screen.h"
#include "platform/system/program_end.h"
#include "sysop/sysop_door.h"

namespace quillbrook::testing {

// Local keys are typed characters unless said otherwise.
inline WaitedKey Local(uint8_t code) { return {code, false, false}; }
inline WaitedKey LocalExtended(uint8_t code) { return {code, false, true}; }
inline WaitedKey Remote(uint8_t code) { return {code, true, false}; }

class FakeSysopDoor : public SysopDoor {
 public:
  explicit FakeSysopDoor(TextScreen& screen) : screen_(screen) {
    board.boardName = "Brambly Hedge BBS";
    board.displayFilePath = "C:\\PCB\\GEN\\";
    board.chatSysopColour = "\x1b[1;33m";
    board.chatCallerColour = "\x1b[1;36m";
  }

  CallerFacts Facts() override { return facts; }
  StatusBarColours Colours() override { return colours; }
  BoardTexts Board() override { return board; }
  void SetTimeAllowed(int16_t minutes) override { facts.timeAllowed = minutes; }
  void SetSecurityLevel(uint16_t level) override { facts.caller.securityLevel = level; }
  void SetKillUser(bool on) override { facts.caller.killUser = on ? 1 : 0; }
  void SetVipFlag(bool on) override { facts.caller.vip = on ? 1 : 0; }

  void Print(std::string_view text) override {
    printed += text;
    events.push_back("print");
    ShowOnScreen(text);
  }
  void PrintValue(std::string_view value) override {
    printed += value;
    events.push_back("print value");
    ShowOnScreen(value);
  }
  bool ShowDisplayFile(std::string_view name, Paging paging) override {
    std::string entry = std::string(name) + (paging == Paging::kWithMore ? " (more)" : "");
    events.push_back("show " + entry);
    return files.count(std::string(name)) != 0;
  }
  TypedFile TypeFile(std::string_view name) override {
    events.push_back("type " + std::string(name));
    return files.count(std::string(name)) != 0 ? typed : TypedFile::kNotFound;
  }
  WaitedKey WaitKey() override {
    if (onWaitKey) onWaitKey();
    if (keys.empty()) throw ProgramEnd(-1);  // the script ran out: a test fault
    WaitedKey key = keys.front();
    keys.pop_front();
    return key;
  }
  // Plays the progress steps to the bar, then gives sendResult.
  std::string SendFile(std::string_view hostPath, const TransferShown& shown) override {
    events.push_back("send " + std::string(hostPath));
    for (const TransferProgress& step : sendSteps) {
      shown(step);
      barDuringSend.push_back(ScreenRow(2));
    }
    return sendResult;
  }
  bool LocalTerminalIsCallersLine() override { return terminalIsCallersLine; }
  void RunShell() override { events.push_back("shell"); }
  void FlushAllPending() override { events.push_back("flush"); }
  [[noreturn]] void HangUpAndEnd() override {
    events.push_back("hang up");
    throw ProgramEnd(0);
  }
  [[noreturn]] void EndDoor(int exitCode) override {
    events.push_back("end " + std::to_string(exitCode));
    throw ProgramEnd(exitCode);
  }

  CallerFacts facts;
  StatusBarColours colours;
  BoardTexts board;
  std::deque<WaitedKey> keys;
  std::set<std::string> files;  // names ShowDisplayFile and TypeFile find
  TypedFile typed = TypedFile::kShown;  // how typing a file that is found ends
  bool terminalIsCallersLine = false;
  std::string printed;
  std::vector<std::string> events;
  std::function<void()> onWaitKey;  // runs as each wait begins
  std::vector<TransferProgress> sendSteps;
  std::string sendResult = "sent";
  std::vector<std::string> barDuringSend;  // the bar's second row after each step

 private:
  // Colour sequences set colours, they take no cells.
  void ShowOnScreen(std::string_view text) {
    bool inSequence = false;
    for (char c : text) {
      if (c == '\x1b') {
        inSequence = true;
      } else if (inSequence) {
        inSequence = !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
      } else {
        screen_.WriteByte(static_cast<uint8_t>(c));
      }
    }
  }

  std::string ScreenRow(int row) {
    std::string text;
    for (int column = 1; column <= 80; ++column) text += static_cast<char>(screen_.At(column, row).character);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  TextScreen& screen_;
};

}  // namespace quillbrook::testing
