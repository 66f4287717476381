#pragma once
// How the door starts another program: in a process group of its own (so
// the sysop's signal keys and the door's group signals are not its), with
// the signals the door handles or ignores for itself back at their
// defaults, and none blocked.
#include <spawn.h>

#include <string>
#include <vector>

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

// A program's argument vector for posix_spawn: the program's name, its
// arguments, and the null pointer that ends them.
class ArgumentVector {
 public:
  ArgumentVector(const std::string& program, const std::vector<std::string>& arguments);
  ArgumentVector(const ArgumentVector&) = delete;
  ArgumentVector& operator=(const ArgumentVector&) = delete;

  char* const* Get() { return pointers_.data(); }

 private:
  std::vector<std::string> storage_;
  std::vector<char*> pointers_;
};

}  // namespace quillbrook
