// The yardstick of the tally benchmark: the same home as tally_bench (100,000
// records over 200 conferences, 10,000 files) and the same system calls per
// record, made by plain code without the door's classes: the conference
// file opened, locked, positioned, read and closed; the uploaded file found
// by stat, or, when it is gone, by case-insensitive directory scans as the
// DOS name lookup does. Prints the same line as tally_bench.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bbs_home/bbs_home.h"

namespace {

constexpr int kConferences = 200;
constexpr int kFilesPerConference = 50;
// A log record as Tally decodes it: date length at 0, date at 1 to 10, conference at 11 and 12,
// name length at 13, name at 14 to 25, which makes 26 bytes.
constexpr int kRecordSize = 26;
constexpr int kConferenceSize = 718;

void WriteHome(const std::string& root, int records) {
  using namespace quillbrook;
  std::vector<ConferenceRecord> conferences;
  for (int c = 1; c <= kConferences; ++c) {
    std::string dir = "UP" + std::to_string(c);
    bbs_home::MakeDirectories(root + "/" + dir);
    for (int f = 0; f < kFilesPerConference; ++f) {
      bbs_home::WriteSizedFile(root + "/" + dir + "/FILE" + std::to_string(f) + ".ZIP", 1000 + f);
    }
    conferences.push_back(bbs_home::MakeConference("Conference " + std::to_string(c), "C:\\" + dir + "\\"));
  }
  bbs_home::WriteRecords(root + "/CONFER.CFG", conferences);
  const std::string dates[] = {bbs_home::DateDaysBack(0), bbs_home::DateDaysBack(1), bbs_home::DateDaysBack(9)};
  std::vector<UploadLogRecord> log;
  log.reserve(records);
  for (int i = 0; i < records; ++i) {
    int conference = 1 + i % kConferences;
    // Every tenth record names a file numbered 50 to 56, which is never created, so a tenth of the
    // look-ups take the slow path in FileSize. For i = 409 the conference is 10 and the file is 50
    // + 409 % 7 = 53, missing; for i = 410 they are 11 and 2, present.
    int file = i % 10 == 9 ? kFilesPerConference + i % 7 : (i / kConferences) % kFilesPerConference;
    log.push_back(bbs_home::MakeUpload(dates[i % 3], static_cast<int16_t>(conference),
                                       "FILE" + std::to_string(file) + ".ZIP"));
  }
  bbs_home::WriteRecords(root + "/bramblix.dat", log);
}

// Linux gives ru_maxrss in KiB, as the high-water mark of the process rather than its present use.
long PeakKilobytes() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Reads the directory to its end even after a match, so a scan costs the same wherever the name
// stands.
bool ScanFor(const char* directory, const char* name) {
  DIR* stream = opendir(directory);
  if (!stream) return false;
  bool found = false;
  while (dirent* entry = readdir(stream)) {
    if (strcasecmp(entry->d_name, name) == 0) found = true;
  }
  closedir(stream);
  return found;
}

// Tally discards the result; what counts is the calls made. A present file costs two stats, a
// missing one a failed stat, two full scans and a stat of the directory between them.
long FileSize(const std::string& root, int conference, const char* name) {
  char directory[512], path[600];
  std::snprintf(directory, sizeof directory, "%s/UP%d", root.c_str(), conference);
  std::snprintf(path, sizeof path, "%s/%s", directory, name);
  struct stat status;
  if (stat(path, &status) == 0 && stat(path, &status) == 0) return status.st_size;
  // Gone: the lookup scans for another case, checks the directory, scans again.
  ScanFor(directory, name);
  if (stat(directory, &status) != 0) return -1;
  return ScanFor(directory, name) ? 0 : -1;
}

void Tally(const std::string& root, int records) {
  std::string logPath = root + "/bramblix.dat", conferencePath = root + "/CONFER.CFG";
  auto start = std::chrono::steady_clock::now();
  int log = open(logPath.c_str(), O_RDWR | O_CLOEXEC);
  // Zeroed start and length cover the whole file, and F_OFD_SETLK requires l_pid to be 0. The same
  // structure serves the conference file below.
  struct flock lock {};
  lock.l_type = F_RDLCK;
  fcntl(log, F_OFD_SETLK, &lock);
  // One read fetches up to 512 records, so the log itself costs few calls; the conference file is
  // opened anew for each record.
  std::vector<unsigned char> block(512 * kRecordSize);
  unsigned char entry[kConferenceSize];
  int counted = 0;
  const std::string today = quillbrook::bbs_home::DateDaysBack(0), yesterday = quillbrook::bbs_home::DateDaysBack(1);
  for (ssize_t got; (got = read(log, block.data(), block.size())) > 0;) {
    for (ssize_t at = 0; at + kRecordSize <= got; at += kRecordSize) {
      const unsigned char* record = block.data() + at;
      // Low byte first: 200 is stored as 200, 0.
      int conference = record[11] | (record[12] << 8);
      struct stat status;
      stat(conferencePath.c_str(), &status);
      int file = open(conferencePath.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
      fstat(file, &status);
      fcntl(file, F_OFD_SETLK, &lock);
      // Conferences count from 1, so number 3 starts at 2 * 718 = 1436.
      lseek(file, static_cast<off_t>(conference - 1) * kConferenceSize, SEEK_SET);
      if (read(file, entry, sizeof entry) != kConferenceSize) std::abort();
      // Closing also drops the lock, which belongs to this open file description.
      close(file);
      // The thirteenth byte stays zero and ends the name even when all 12 characters are used.
      char name[13] = {};
      std::memcpy(name, record + 14, std::min<int>(record[13], 12));
      FileSize(root, conference, name);
      std::string date(reinterpret_cast<const char*>(record + 1), std::min<int>(record[0], 10));
      // Two of the three dates in the log match, so 10,000 records count 6,667, provided the day
      // has not changed since WriteHome ran.
      counted += date == today || date == yesterday;
    }
  }
  close(log);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%7d records: %.2f s, %.0f records/s, counted %d, peak memory %ld KiB\n", records, seconds,
              records / seconds, counted, PeakKilobytes());
}

}  // namespace

// Without arguments it builds each home and starts itself again with --tally, the root and the
// record count, so the timed work runs in a process of its own.
int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--tally") {
    Tally(argv[2], std::atoi(argv[3]));
    return 0;
  }
  // mkdtemp writes the final name over the X's, so it needs the string's own writable buffer.
  std::string pattern = (std::filesystem::temp_directory_path() / "quillbrook-baseline-XXXXXX").string();
  std::string root = mkdtemp(pattern.data());
  for (int records : {10'000, 100'000}) {
    WriteHome(root, records);
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
      std::string count = std::to_string(records);
      execl(argv[0], argv[0], "--tally", root.c_str(), count.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // The child must finish before the next round rewrites the home or remove_all deletes it.
    waitpid(child, nullptr, 0);
  }
  std::filesystem::remove_all(root);
  return 0;
}
