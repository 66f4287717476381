#pragma once
// The sysop's console on the local screen: the status bar and the hot keys
// that act on the call. It reaches the door only through SysopDoor.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "door/sysop_console.h"
#include "sysop/bar_screen.h"
#include "sysop/status_bar.h"
#include "sysop/sysop_door.h"
#include "sysop/sysop_keys.h"

namespace quillbrook {

class ScreenSysopConsole : public SysopConsole {
 public:
  static constexpr size_t kNameField = 78;  // a name's room on the bar's second row

  explicit ScreenSysopConsole(TextScreen& screen) : bar_(screen), screen_(screen) {}

  // The door is made after its platform; until it is attached no key is used.
  void Attach(SysopDoor& door) { door_ = &door; }

  // Offered every local key by the wait loop; true when the key was used.
  // While a hot key runs (chat, shell, a name being typed), every key is
  // left to it.
  bool HandleHotKey(LocalKey& key) override;
  bool EndsCall(const LocalKey& key) const override;
  // Brings the bar up to date (the minutes left change as the clock turns).
  void Refresh() override;
  // On the bar, on both of its rows when it is longer than one.
  bool Notice(std::string_view line) override;

  BarPage Page() const { return page_; }
  bool BarOn() const { return barOn_; }

 private:
  void Act(const SysopKey& key, const LocalKey& pressed);
  bool ActOnBar(const SysopKey& key);
  [[noreturn]] void EndCall(SysopAction action);
  void ChangeTime(int step);
  void ChangeLevel(int step);
  void Chat();
  void Shell(KeySource source);
  void TypeFile();
  void SendFile();
  std::optional<std::string> AskName(std::string_view prompt);
  BarRows Rows();

  BarScreen bar_;
  const TextScreen& screen_;
  SysopDoor* door_ = nullptr;
  BarPage page_ = BarPage::kCaller;
  bool barOn_ = true;
  bool busy_ = false;
  std::string notice_;                 // shown until the next hot key
  bool noticeWhole_ = false;           // on both rows where one is too short
  std::optional<std::string> prompt_;  // a name being typed: the question
  std::string answer_;
};

}  // namespace quillbrook
