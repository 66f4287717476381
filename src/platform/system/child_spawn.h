#pragma once
// How the door starts another program: in a process group of its own (so
// the sysop's signal keys and the door's group signals are not its), with
// the signals the door handles or ignores for itself back at their
// defaults, and none blocked.
#include <spawn.h>

namespace quillbrook {

class ChildSpawnAttributes {
 public:
  ChildSpawnAttributes();
  ~ChildSpawnAttributes();
  ChildSpawnAttributes(const ChildSpawnAttributes&) = delete;
  ChildSpawnAttributes& operator=(const ChildSpawnAttributes&) = delete;

  bool Ready() const { return ready_; }
  const posix_spawnattr_t* Get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
  bool ready_;
};

}  // namespace quillbrook
