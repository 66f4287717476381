#pragma once
// The page's files, built into the program: the page always matches the
// monitor that serves it, and nothing needs to be found on disk.
#include <string_view>

namespace quillbrook {

extern const std::string_view kPageHtml;    // the shell of the wall and the node page
extern const std::string_view kPageScript;  // the renderer, the live view and the keys
extern const std::string_view kPageStyle;

}  // namespace quillbrook
