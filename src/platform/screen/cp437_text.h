#pragma once
// A CP437 text from outside (a name in a BBS record, a board name on the
// wire) as a terminal or a log may show it: UTF-8 through the door's own
// table, its controls shown as stand-ins (platform/system/outside_text.h).
#include <string>
#include <string_view>

namespace quillbrook {

std::string SafeCp437Text(std::string_view cp437);

}  // namespace quillbrook
