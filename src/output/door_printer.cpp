#include "output/door_printer.h"

#include "door/door.h"
#include "door/door_records.h"

namespace quillbrook {

Printer PrinterOf(Door& door) {
  MacroSource macros{door.caller, door.board, door.callTime, door.platform.clock,
                     [&door](uint8_t number) {
                       ReadConference(door, number);
                       return door.conference.name;
                     },
                     door.macroActions};
  return {CarrierWatchOf(door), door.output, door.platform.local, door.callTime, std::move(macros)};
}

}  // namespace quillbrook
