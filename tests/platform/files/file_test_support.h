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

namespace quillbrook::file_test {

using MapEnvironment = testing::FakeEnvironment;

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end of the test.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillbrook-files-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchDirectory() { std::filesystem::remove_all(path_); }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view relative) const { return path_ + "/" + std::string(relative); }

  // Writes a file (making its directories) and gives its host path.
  std::string Write(std::string_view relative, std::string_view contents) const {
    std::filesystem::path file = *this / relative;
    std::filesystem::create_directories(file.parent_path());
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      (void)!write(fd, contents.data(), contents.size());
      close(fd);
    }
    return file.string();
  }
  std::string MakeDirectory(std::string_view relative) const {
    std::string directory = *this / relative;
    std::filesystem::create_directories(directory);
    return directory;
  }

 private:
  std::string path_;
};

// Runs a test body in another current directory and goes back afterwards.
class CurrentDirectoryGuard {
 public:
  explicit CurrentDirectoryGuard(const std::string& directory)
      : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~CurrentDirectoryGuard() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

}  // namespace quillbrook::file_test
