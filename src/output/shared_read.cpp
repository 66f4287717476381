/*
 * Sets the door's share mode, then tries a read-only, deny-write open and hands its result back
 * unchanged.
 */
#include "output/shared_read.h"

#include "door/door.h"
#include "door/share_mode.h"

namespace quillbrook {

std::unique_ptr<File> OpenSharedRead(Door& door, std::string_view dosName) {
  SetShareMode(door, true, false);
  return OpenWithAttempts(door.platform.files, dosName, open_mode::kRead | open_mode::kDenyWrite,
                          kRecordFileAttempts);
}

}  // namespace quillbrook
