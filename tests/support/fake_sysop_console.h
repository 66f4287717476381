#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "door/sysop_console.h"

namespace quillbrook::testing {

// Uses the keys it is told are hot keys; records every key it was offered.
// The extended keys it is told end the call are said to (it does not end
// it: a test sees them offered).
class FakeSysopConsole : public SysopConsole {
 public:
  bool HandleHotKey(LocalKey& key) override {
    offered.push_back(key.code);
    return hotKeys.count(key.code) != 0;
  }
  bool EndsCall(const LocalKey& key) const override { return key.extended && endingKeys.count(key.code) != 0; }
  void Refresh() override { ++refreshes; }
  bool Notice(std::string_view line) override {
    notices.emplace_back(line);
    return showsNotices;
  }
  std::set<uint8_t> hotKeys;
  std::set<uint8_t> endingKeys;
  bool showsNotices = false;  // a console without a bar
  std::vector<std::string> notices;
  std::vector<uint8_t> offered;
  int refreshes = 0;
};

}  // namespace quillbrook::testing
