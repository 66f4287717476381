#pragma once
// The board as the BBS's system configuration tells of it, read once at
// start-up by the records module (records/bbs_records). The door never changes
// it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quillbrook {

// Colour sequences: the theme's are those of pipe codes 51 to 54, the chat's
// go before each key the sysop or the caller types.
struct BoardColours {
  std::array<std::string, 4> theme;
  std::string chatSysop, chatCaller;
};

// A door the board lists, and the least security level that may run it.
struct ListedDoor {
  std::string name;
  uint8_t security = 0;
};

struct Board {
  std::string name, location;
  std::string displayFilePath;  // the folder of the BBS's own screens, as the BBS writes it
  BoardColours colours;
  std::vector<std::string> computerTypeNames;  // by a caller's computer type
  std::array<ListedDoor, 100> doors;           // doors 1 to 100
  // The serial port's IRQ and base address where they are not COMn's
  // standard ones; 0 for the standard.
  uint8_t uartIrq = 0;
  uint16_t uartBase = 0;
};

}  // namespace quillbrook
