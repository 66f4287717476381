// How much a DOS name lookup costs in a large directory: the name as stored,
// the name in other case with the file stored in capitals (both a stat or
// two), and a name whose stored form only a directory scan finds.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/files/dos_names.h"
#include "support/fake_environment.h"
#include "support/scratch_directory.h"

namespace {

void Touch(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  if (fd >= 0) close(fd);
}

double NanosecondsPerLookup(quillbrook::DosNameResolver& resolver, const std::string& dosName,
                            int rounds) {
  auto start = std::chrono::steady_clock::now();
  size_t found = 0;
  for (int i = 0; i < rounds; ++i) found += resolver.Resolve(dosName).has_value();
  auto elapsed = std::chrono::steady_clock::now() - start;
  if (found != static_cast<size_t>(rounds)) std::printf("lookup of %s failed\n", dosName.c_str());
  return std::chrono::duration<double, std::nano>(elapsed).count() / rounds;
}

}  // namespace

int main() {
  quillbrook::testing::ScratchDirectory scratch("quillbrook-bench");
  const std::string& root = scratch.path();
  const int kFiles = 5000;
  std::filesystem::create_directory(root + "/UPLOADS");
  for (int i = 0; i < kFiles; ++i) Touch(root + "/UPLOADS/FILE" + std::to_string(i) + ".ZIP");
  Touch(root + "/UPLOADS/MixedCase.Zip");

  quillbrook::testing::FakeEnvironment environment;
  environment.values["QUILLBROOK_DRIVE_C"] = root;
  quillbrook::DosNameResolver resolver(environment);
  std::printf("directory of %d files\n", kFiles + 1);
  std::printf("exact name:          %8.0f ns\n", NanosecondsPerLookup(resolver, "C:\\UPLOADS\\FILE4711.ZIP", 100000));
  std::printf("capitals on disk:    %8.0f ns\n", NanosecondsPerLookup(resolver, "c:\\uploads\\file4711.zip", 100000));
  std::printf("scan (mixed case):   %8.0f ns\n", NanosecondsPerLookup(resolver, "C:\\UPLOADS\\MIXEDCASE.ZIP", 200));
  return 0;
}
