#pragma once
#include <cstdint>
#include <set>
#include <vector>

#include "platform/sysop/sysop_console.h"

namespace quillbrook::testing {

// Uses the keys it is told are hot keys; records every key it was offered.
class RecordingSysopConsole : public SysopConsole {
 public:
  bool HandleHotKey(uint8_t& key) override {
    offered.push_back(key);
    return hotKeys.count(key) != 0;
  }
  void Refresh() override { ++refreshes; }
  std::set<uint8_t> hotKeys;
  std::vector<uint8_t> offered;
  int refreshes = 0;
};

}  // namespace quillbrook::testing
