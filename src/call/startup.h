#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/door_flags.h"
#include "platform/screen/local_console.h"
#include "platform/system/error_output.h"

namespace quillbrook {

struct Door;

// The door start-up: command line, home directory, BBS records, flags and,
// for a remote call, the caller's line. May end the program itself.
void DoorInit(Door& door, const std::vector<std::string>& arguments);

// The two passes over the arguments with the loading of the records between.
void ReadCommandLine(Door& door, const std::vector<std::string>& arguments);

std::string BuildHomeDirectory(std::string_view pcexpress);

// The switch list on the local screen, then the end with exit code 0.
[[noreturn]] void ShowSwitches(LocalConsole& local);
// The start-up's failure on the local screen, then the end with its number
// as the exit code.
[[noreturn]] void StartupFailure(LocalConsole& local, uint8_t errorNumber, std::string_view extraText);

}  // namespace quillbrook
