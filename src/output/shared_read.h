#pragma once
// Display and prompt files are opened for reading while other programs may
// read them too but not write them, with the BBS files' quick retries.
#include <memory>
#include <string_view>

#include "platform/files/files.h"

namespace quillbrook {

struct Door;

// Empty when every attempt failed.
std::unique_ptr<File> OpenSharedRead(Door& door, std::string_view dosName);

}  // namespace quillbrook
