#pragma once
#include <string_view>

#include "platform/screen/local_console.h"

namespace quillbrook {

struct Door;
struct Report;

// The header display file, the table or the no-uploads box, and the closing
// pause.
void ShowReport(Door& door, const Report& report);

// The banner above the error screens, on the local screen only.
void TitleBox(LocalConsole& console, std::string_view title, std::string_view secondText);

}  // namespace quillbrook
