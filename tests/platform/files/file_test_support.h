#pragma once
// Scratch directories on the real disk and a settable environment, for the
// tests of the file layer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "support/fake_environment.h"
#include "support/scratch_directory.h"

namespace quillbrook::file_test {

using MapEnvironment = testing::FakeEnvironment;
using ScratchDirectory = testing::ScratchDirectory;
using CurrentDirectoryGuard = testing::CurrentDirectoryGuard;

}  // namespace quillbrook::file_test
