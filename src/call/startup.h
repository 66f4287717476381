#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrook {

struct Door;

// The door start-up: command line, home directory, BBS records, flags and,
// for a remote call, the caller's line. May end the program itself.
void DoorInit(Door& door, const std::vector<std::string>& arguments);

// The two passes over the arguments with the loading of the records between.
void ReadCommandLine(Door& door, const std::vector<std::string>& arguments);

std::string BuildHomeDirectory(std::string_view pcexpress);

[[noreturn]] void ShowSwitches(Door& door);
[[noreturn]] void StartupFailure(Door& door, uint8_t errorNumber, std::string_view extraText);

}  // namespace quillbrook
