#pragma once
#include <cstdint>

namespace quillbrook {

struct Door;

// The sysop's hot keys. The wait loop offers it every local key first; it
// answers whether it used the key (and may change the code it was given).
class SysopConsole {
 public:
  virtual ~SysopConsole() = default;
  virtual bool HandleHotKey(Door& door, uint8_t& key) = 0;
};

// No hot keys: every local key goes on to the caller of the wait.
class NoSysopConsole : public SysopConsole {
 public:
  bool HandleHotKey(Door&, uint8_t&) override { return false; }
};

}  // namespace quillbrook
