#pragma once
// A door on real files in a scratch BBS home, with a recording local screen,
// a scripted keyboard and a clock the test sets.
#include <deque>
#include <functional>
#include <set>
#include <string>

#include "door/door.h"
#include "support/fake_clock.h"
#include "support/fake_serial_line.h"
#include "platform/file_test_support.h"
#include "platform/linux_files.h"

namespace quillbrook::testing {

// Records what the door writes; tracks the cursor well enough for the title
// box (escape sequences take no columns).
class RecordingConsole : public LocalConsole {
 public:
  void WriteChar(uint8_t byte) override;
  void WritePlain(std::string_view text) override { plain += text; }
  int CursorColumn() override { return column_; }
  int CursorRow() override { return row_; }
  void MoveCursor(int column, int row) override;
  void SetCursorType(uint8_t start, uint8_t end) override {
    cursorTypes.push_back({start, end});
  }
  void SetDirectScreen(bool on) override { directScreen = on; }
  void Flush() override { ++flushes; }
  void Restore() override { ++restores; }

  std::string written;  // every byte given to the console emulation
  std::string plain;    // messages for the local screen alone
  std::vector<std::pair<uint8_t, uint8_t>> cursorTypes;
  bool directScreen = true;
  int flushes = 0;
  int restores = 0;

 private:
  int column_ = 1;
  int row_ = 1;
  bool inEscape_ = false;
};

class ScriptedKeyboard : public Keyboard {
 public:
  bool KeyWaiting() override {
    if (onKeyWaiting) onKeyWaiting();
    return !keys.empty();
  }
  uint8_t ReadKey() override {
    uint8_t key = keys.front();
    keys.pop_front();
    return key;
  }
  void Flush() override { keys.clear(); }
  std::deque<uint8_t> keys;
  // Runs at every question whether a key waits: a test can let a key arrive
  // in the middle of a loop.
  std::function<void()> onKeyWaiting;
};

// Records the programs it is asked to run; runs none.
class RecordingLauncher : public ProgramLauncher {
 public:
  int Run(const std::string& program, const std::vector<std::string>& arguments) override {
    runs.push_back({program, arguments});
    if (onRun) onRun();
    return result;
  }
  int RunShell() override {
    runs.push_back({"<shell>", {}});
    if (onRun) onRun();
    return result;
  }
  std::vector<std::pair<std::string, std::vector<std::string>>> runs;
  int result = 0;
  std::function<void()> onRun;  // runs while the program would run
};

// Uses the keys it is told are hot keys; records every key it was offered.
class RecordingSysopConsole : public SysopConsole {
 public:
  bool HandleHotKey(Door&, uint8_t& key) override {
    offered.push_back(key);
    return hotKeys.count(key) != 0;
  }
  std::set<uint8_t> hotKeys;
  std::vector<uint8_t> offered;
};

struct DoorFixture {
  DoorFixture();
  // Host path of a file in the scratch home.
  std::string Path(std::string_view relative) const { return home / relative; }

  file_test::ScratchDirectory home;
  file_test::MapEnvironment environment;
  LinuxFileSystem files{environment};
  FakeClock clock;
  RecordingConsole console;
  ScriptedKeyboard keyboard;
  RecordingLauncher launcher;
  FakeSerialLineLayer lines;
  RecordingSysopConsole sysop;
  Door door{Platform{files, clock, environment, console, keyboard, launcher, lines, sysop}};
};

}  // namespace quillbrook::testing
