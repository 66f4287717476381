#include "sysop/screen_sysop_console.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/screen/cp437.h"
#include "platform/system/ascii.h"
#include "sysop/chat_line.h"
#include "sysop/line_editor.h"

namespace quillbrook {

namespace {

constexpr int kMostMinutes = 999;
constexpr int kMostLevel = 255;
constexpr int kExitThrownOut = 1;

// A step that stays within the range, and never moves a value that is
// already outside it further out.
int Stepped(int value, int step, int most) {
  if (step > 0) return value >= most ? value : std::min(value + step, most);
  return value <= 0 ? value : std::max(value + step, 0);
}

// Clears a flag when the scope ends, however it ends.
class BusyMark {
 public:
  explicit BusyMark(bool& mark) : mark_(mark) { mark_ = true; }
  ~BusyMark() { mark_ = false; }
  BusyMark(const BusyMark&) = delete;
  BusyMark& operator=(const BusyMark&) = delete;

 private:
  bool& mark_;
};

// The figures come first, so that the bar's edge cuts a long name, not them.
std::string SendingNotice(const std::string& name, const TransferProgress& progress) {
  if (progress.fileNumber == 0) return "Sending " + name + ", waiting for the caller";
  return "Sending " + std::to_string(progress.bytesSent) + " of " + std::to_string(progress.fileSize) +
         " bytes (" + std::to_string(TransferPercent(progress)) + "%): " + name;
}

// A name typed on the bar holds the CP437 characters the keyboard gave for
// the sysop's UTF-8; the host names its files in UTF-8.
std::string HostFileName(const std::string& typed) {
  std::string name;
  for (char c : typed) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      name += c;
    } else {
      name += Cp437ToUtf8(byte);
    }
  }
  return name;
}

}  // namespace

bool ScreenSysopConsole::HandleHotKey(LocalKey& key) {
  if (door_ == nullptr || busy_ || !key.extended) return false;
  const SysopKey* sysopKey = SysopKeyFor(key.code);
  if (sysopKey == nullptr) return false;
  notice_.clear();
  noticeWhole_ = false;
  {
    BusyMark busy(busy_);
    Act(*sysopKey, key);
  }
  Refresh();
  return true;
}

bool ScreenSysopConsole::EndsCall(const LocalKey& key) const {
  if (door_ == nullptr || !key.extended) return false;
  const SysopKey* sysopKey = SysopKeyFor(key.code);
  if (sysopKey == nullptr) return false;
  switch (sysopKey->action) {
    case SysopAction::kHangUp:
    case SysopAction::kThrowOut:
    case SysopAction::kLockout: return true;
    default: return false;
  }
}

void ScreenSysopConsole::Refresh() {
  if (door_ == nullptr) return;
  if (barOn_) {
    bar_.Show(Rows());
  } else {
    bar_.Hide();
  }
}

bool ScreenSysopConsole::Notice(std::string_view line) {
  if (door_ == nullptr) return false;
  notice_ = std::string(line);
  noticeWhole_ = true;
  Refresh();
  return true;
}

BarRows ScreenSysopConsole::Rows() {
  StatusBarColours colours = door_->Colours();
  if (prompt_) return RenderPrompt(*prompt_, answer_, colours);
  BarRows rows = RenderStatusPage(page_, door_->Facts(), colours);
  if (notice_.empty()) return rows;
  return noticeWhole_ ? RenderWholeNotice(rows, notice_, colours) : RenderNotice(rows, notice_, colours);
}

bool ScreenSysopConsole::ActOnBar(const SysopKey& key) {
  switch (key.action) {
    case SysopAction::kShowPage: page_ = key.page; break;
    case SysopAction::kBarOnOff: barOn_ = !barOn_; break;
    default: return false;
  }
  return true;
}

void ScreenSysopConsole::Act(const SysopKey& key, const LocalKey& pressed) {
  if (ActOnBar(key)) return;
  CallerFacts facts = door_->Facts();
  switch (key.action) {
    case SysopAction::kChangeTime: ChangeTime(key.step); break;
    case SysopAction::kChangeLevel: ChangeLevel(key.step); break;
    case SysopAction::kKillUser: door_->SetKillUser(facts.caller.killUser == 0); break;
    case SysopAction::kVip: door_->SetVipFlag(facts.caller.vip == 0); break;
    case SysopAction::kChat: Chat(); break;
    case SysopAction::kShell: Shell(pressed.source); break;
    case SysopAction::kTypeFile: TypeFile(); break;
    case SysopAction::kSendFile: SendFile(); break;
    case SysopAction::kHangUp:
    case SysopAction::kThrowOut:
    case SysopAction::kLockout: EndCall(key.action); break;
    default: break;
  }
}

void ScreenSysopConsole::EndCall(SysopAction action) {
  if (action == SysopAction::kThrowOut) {
    door_->Print("\r\nStandby as control returns to ");
    door_->PrintValue(door_->Board().boardName);
    door_->Print("\r\n");
    door_->EndDoor(kExitThrownOut);
  }
  if (action == SysopAction::kLockout) {
    door_->SetSecurityLevel(0);
    door_->ShowDisplayFile(door_->Board().displayFilePath + "LOCKOUT", SysopDoor::Paging::kWhole);
  }
  door_->HangUpAndEnd();
  // Every door's HangUpAndEnd leaves by its ending; GCC does not carry a
  // virtual function's [[noreturn]] to the call.
  std::terminate();
}

void ScreenSysopConsole::ChangeTime(int step) {
  int minutes = door_->Facts().timeAllowed;
  door_->SetTimeAllowed(static_cast<int16_t>(Stepped(minutes, step, kMostMinutes)));
}

void ScreenSysopConsole::ChangeLevel(int step) {
  int level = door_->Facts().caller.securityLevel;
  door_->SetSecurityLevel(static_cast<uint16_t>(Stepped(level, step, kMostLevel)));
}

// Every key from either side shows on both, in its side's colour; only the
// sysop ends it. The bar's own keys still work while it runs.
void ScreenSysopConsole::Chat() {
  BoardTexts board = door_->Board();
  door_->Print("\r\n");
  door_->ShowDisplayFile(board.displayFilePath + "CHATSTART", SysopDoor::Paging::kWhole);
  for (;;) {
    Refresh();
    WaitedKey key = door_->WaitKey();
    if (key.extended) {
      const SysopKey* sysopKey = SysopKeyFor(key.code);
      if (sysopKey == nullptr) continue;
      if (sysopKey->action == SysopAction::kChat) break;
      ActOnBar(*sysopKey);
      continue;
    }
    if (!key.fromCaller && key.code == kEscape) break;
    std::string shown = ChatEcho(key.code, screen_.CursorColumn(), screen_.WindowWidth());
    if (shown.empty()) continue;
    door_->Print((key.fromCaller ? board.chatCallerColour : board.chatSysopColour) + shown);
  }
  door_->ShowDisplayFile(board.displayFilePath + "CHATEND", SysopDoor::Paging::kWhole);
}

// A shell runs on the door's own terminal: never where that is the
// caller's connection, and never for a monitor's key, whose sysop would not
// even see it.
void ScreenSysopConsole::Shell(KeySource source) {
  if (door_->LocalTerminalIsCallersLine()) {
    notice_ = "No shell here: the sysop's terminal is the caller's line";
    return;
  }
  if (source == KeySource::kMonitor) {
    notice_ = "No shell from a node monitor: it would run on the door's own terminal";
    return;
  }
  door_->Print("\r\nThe sysop has stepped out to the system for a moment, please wait...\r\n");
  door_->RunShell();
  // What piled up meanwhile goes, before the welcome is sent, not after.
  door_->FlushAllPending();
  door_->Print("\r\nWelcome back, thank you for waiting.\r\n");
  // The program had the terminal: the whole screen is drawn again.
  if (barOn_) bar_.Redraw(Rows());
}

std::optional<std::string> ScreenSysopConsole::AskName(std::string_view prompt) {
  LineEditor editor(kNameField);
  prompt_ = std::string(prompt);
  answer_.clear();
  std::optional<std::string> name;
  for (;;) {
    Refresh();
    WaitedKey key = door_->WaitKey();
    if (key.fromCaller) continue;  // the caller has no say in it
    EditState state = editor.Feed(key.code, key.extended);
    answer_ = editor.Text();
    if (state == EditState::kEditing) continue;
    if (state == EditState::kTaken && !editor.Text().empty()) name = editor.Text();
    break;
  }
  prompt_.reset();
  return name;
}

void ScreenSysopConsole::TypeFile() {
  std::optional<std::string> name = AskName("File to type to the caller (Enter: show, Esc: cancel):");
  if (!name) return;
  switch (door_->TypeFile(HostFileName(*name))) {
    case TypedFile::kShown: break;
    case TypedFile::kStopped: notice_ = "Typing stopped: " + *name; break;
    case TypedFile::kNotFound: notice_ = "No file to show: " + *name; break;
    case TypedFile::kUnreadable: notice_ = "File cannot be read: " + *name; break;
    case TypedFile::kReadFailed: notice_ = "Typing stopped, a read failed: " + *name; break;
  }
}

// The bar follows the transfer, then tells how it ended.
void ScreenSysopConsole::SendFile() {
  std::optional<std::string> name = AskName("File to send to the caller (Enter: send, Esc: cancel):");
  if (!name) return;
  notice_ = SendingNotice(*name, {});
  Refresh();
  notice_ = door_->SendFile(HostFileName(*name), [this, &name](const TransferProgress& progress) {
    notice_ = SendingNotice(*name, progress);
    Refresh();
  });
}

}  // namespace quillbrook
