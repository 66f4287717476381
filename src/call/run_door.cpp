/*
 * Lets a door name through when it is a plain file name and the board's list grants it at the
 * caller's level, then runs it with RunProgram and goes back to the earlier directory.
 */
#include "call/run_door.h"

#include <string>

#include "call/run_program.h"
#include "door/door.h"
#include "output/formatting.h"

namespace quillbrook {

namespace {

constexpr size_t kDoorListSize = 100;

bool DoorFits(const Board& board, uint16_t securityLevel, size_t entry, const std::string& upperName) {
  // Entries count from 1: entry 100 reads doors[99].
  const ListedDoor& listed = board.doors[entry - 1];
  if (UpperText(listed.name) != upperName) return false;
  return listed.security <= securityLevel;
}

bool DoorListed(const Board& board, uint16_t securityLevel, std::string_view name) {
  std::string upperName = UpperText(name);
  for (size_t entry = 1; entry <= kDoorListSize; ++entry) {
    // A match that asks too much security does not end the search; a later entry of the same name
    // may still fit.
    if (DoorFits(board, securityLevel, entry, upperName)) return true;
  }
  return false;
}

}  // namespace

bool IsPlainDoorName(std::string_view name) {
  // The length 4 keeps the NUL in the set; without it the view would stop at the colon.
  return !name.empty() && name.find_first_of(std::string_view("\\/:\0", 4)) == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

void RunListedDoor(Door& door, std::string_view name) {
  if (!IsPlainDoorName(name) || !DoorListed(door.board, door.caller.securityLevel, name)) return;
  FileSystem& files = door.platform.files;
  std::string directory = files.CurrentDirectory();
  RunProgram(door, door.flags.homeDirectory + std::string(name),
             {NumberText(door.flags.nodeNumber, 0)});
  if (!directory.empty()) files.ChangeDirectory(directory);
}

}  // namespace quillbrook
