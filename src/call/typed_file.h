#pragma once
// The sysop typing a file to the caller: a display file with the More
// prompt, as the sysop's own command. A typing mistake never ends the call.
#include <string_view>

namespace quillbrook {

struct Door;

// How typing a file to the caller ended.
enum class TypedFile {
  kShown,       // to its end, or the caller answered N at a More prompt
  kStopped,     // the sysop typed Esc
  kNotFound,    // no plain file of the name (or with a display file's extension) opens
  kUnreadable,  // its first read failed: nothing was shown
  kReadFailed,  // a read failed part way: the lines before it were shown
};

// Shows the file as ShowDisplayFile does with the More prompt, except that
// a read that fails stops it instead of ending the door, Esc on the local
// keyboard stops it between any two lines and at the prompt, and the lines
// of a page are counted however many the caller's page holds (a page
// length of 0 is no paging, of 1 a prompt after every line).
TypedFile TypeFileToCaller(Door& door, std::string_view name);

}  // namespace quillbrook
