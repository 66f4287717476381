#include "output/macros.h"

namespace quillbrook {

// The macro table arrives with the sysop texts; until then a line passes
// through unchanged.
void ExpandMacros(Door&, std::string&) {}

}  // namespace quillbrook
