#include "door/local_message.h"

#include "door/door.h"

namespace quillbrook {

void WriteLocalMessage(Door& door, std::string_view text) { door.platform.local.WritePlain(text); }

}  // namespace quillbrook
