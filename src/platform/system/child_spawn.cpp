/*
 * Prepares two things posix_spawn takes: attributes that reset the child's signals and process
 * group, and an argument vector whose pointers lead into strings the object itself keeps.
 */
#include "platform/system/child_spawn.h"

#include <signal.h>

#include <initializer_list>

namespace quillbrook {

ChildSpawnAttributes::ChildSpawnAttributes() : ready_(posix_spawnattr_init(&attributes_) == 0) {
  if (!ready_) return;
  sigset_t defaults, none;
  sigemptyset(&defaults);
  // A signal ignored here would stay ignored across exec.
  for (int signal : {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ, SIGHUP, SIGTERM}) sigaddset(&defaults, signal);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes_, &defaults);
  posix_spawnattr_setsigmask(&attributes_, &none);
  // Group 0 means the child's own process id.
  posix_spawnattr_setpgroup(&attributes_, 0);
  posix_spawnattr_setflags(&attributes_,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
}

ArgumentVector::ArgumentVector(const std::string& program, const std::vector<std::string>& arguments)
    : storage_{program} {
  storage_.insert(storage_.end(), arguments.begin(), arguments.end());
  // Pointers are taken once storage_ is complete, since growth would move the strings.
  for (std::string& argument : storage_) pointers_.push_back(argument.data());
  pointers_.push_back(nullptr);
}

ChildSpawnAttributes::~ChildSpawnAttributes() {
  if (ready_) posix_spawnattr_destroy(&attributes_);
}

}  // namespace quillbrook
