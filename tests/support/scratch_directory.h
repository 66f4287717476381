#pragma once
// Scratch directories on the real disk, and a stay in another current
// directory, for the tests, the benchmarks and the fuzz targets.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace quillbrook::testing {

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end.
class ScratchDirectory {
 public:
  ScratchDirectory() : ScratchDirectory("quillbrook-files") {}
  explicit ScratchDirectory(std::string_view prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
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

// Runs in another current directory and goes back at the end.
class CurrentDirectoryGuard {
 public:
  explicit CurrentDirectoryGuard(const std::string& directory)
      : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~CurrentDirectoryGuard() { std::filesystem::current_path(saved_); }
  CurrentDirectoryGuard(const CurrentDirectoryGuard&) = delete;
  CurrentDirectoryGuard& operator=(const CurrentDirectoryGuard&) = delete;

 private:
  std::filesystem::path saved_;
};

}  // namespace quillbrook::testing
