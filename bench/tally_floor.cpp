// The floor of the tally: the least work that does its job, as a plain
// program with none of the door's code. For every 26-byte record of the
// upload log it opens CONFER.CFG, takes the read lock that stands for the
// deny-write sharing mode (F_OFD_SETLK), reads the 718-byte entry where it
// lies (pread) and closes it, then stats the uploaded file once and counts
// the record: five system calls.
//
//   tally_floor ROOT TODAY YESTERDAY [--read-directories]
//
// With --read-directories it also reads each upload directory whole, once,
// when a record first names it: the least a look-up that must find names
// in another case has to do beyond the stat.
//
// ROOT is drive C: the home's CONFER.CFG and bramblix.dat lie in it, and a
// conference's upload directory "C:\DIR\" is ROOT/DIR/. Names are taken as
// written (exact case). Prints one line: records, seconds, counted records,
// user processor seconds, peak memory in KiB.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <sys/syscall.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kRecordSize = 26;
constexpr int kEntrySize = 718;
constexpr int kDirectoryOffset = 17;
constexpr int kDirectorySize = 67;
constexpr int kUploadDirIndexOffset = 687;

struct Counts {
  long records = 0, counted = 0, gone = 0, bytes = 0, entriesRead = 0;
};

bool readDirectories = false;

// The directories read so far: an open-addressing set of their paths, with
// no library behind it (the floor's memory stays its own).
constexpr size_t kReadSlots = 8192;
char* directoriesRead[kReadSlots];

bool FirstTime(const char* directory) {
  uint32_t hash = 2166136261u;
  for (const char* c = directory; *c != '\0'; ++c) hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
  for (size_t at = hash % kReadSlots;; at = (at + 1) % kReadSlots) {
    if (directoriesRead[at] == nullptr) {
      directoriesRead[at] = strdup(directory);
      return true;
    }
    if (std::strcmp(directoriesRead[at], directory) == 0) return false;
  }
}

// Reads the directory holding `path` whole, the first time only, in as few
// calls as the kernel allows.
void ReadDirectoryOnce(const char* path, Counts& counts) {
  char directory[4096];
  size_t length = static_cast<size_t>(std::strrchr(path, '/') - path);
  std::memcpy(directory, path, length);
  directory[length] = '\0';
  if (!FirstTime(directory)) return;
  int fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  static char buffer[1 << 20];
  for (long got; (got = syscall(SYS_getdents64, fd, buffer, sizeof buffer)) > 0;) {
    for (long at = 0; at < got; at += *reinterpret_cast<unsigned short*>(buffer + at + 16)) ++counts.entriesRead;
  }
  close(fd);
}

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The host path of the record's file: the entry's upload directory with the
// drive and backslashes mapped, then the name.
void UploadPath(const char* root, const unsigned char* entry, const unsigned char* record, char* path) {
  int index = entry[kUploadDirIndexOffset] | (entry[kUploadDirIndexOffset + 1] << 8);
  const unsigned char* directory = entry + kDirectoryOffset + kDirectorySize * (index % 10);
  int length = directory[0] > 66 ? 66 : directory[0];
  const char* text = reinterpret_cast<const char*>(directory + 1);
  if (length >= 2 && text[1] == ':') text += 2, length -= 2;
  size_t at = std::strlen(root);
  std::memcpy(path, root, at);
  for (int i = 0; i < length; ++i) path[at++] = text[i] == '\\' ? '/' : text[i];
  if (at == 0 || path[at - 1] != '/') path[at++] = '/';
  int nameLength = record[13] > 12 ? 12 : record[13];
  std::memcpy(path + at, record + 14, static_cast<size_t>(nameLength));
  path[at + static_cast<size_t>(nameLength)] = '\0';
}

void CountRecord(const char* root, const char* conferencePath, const unsigned char* record,
                 const char* today, const char* yesterday, Counts& counts) {
  int conference = static_cast<int16_t>(record[11] | (record[12] << 8));
  unsigned char entry[kEntrySize];
  int fd = open(conferencePath, O_RDWR | O_CLOEXEC);
  if (fd < 0) std::abort();
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_SETLK, &lock) != 0) std::abort();
  const off_t at = static_cast<off_t>(conference > 1 ? conference - 1 : 0) * kEntrySize;
  if (pread(fd, entry, kEntrySize, at) != kEntrySize) std::abort();
  close(fd);
  char path[4096];
  UploadPath(root, entry, record, path);
  if (readDirectories) ReadDirectoryOnce(path, counts);
  struct stat status;
  long size = stat(path, &status) == 0 ? static_cast<long>(status.st_size) : -1;
  ++counts.records;
  int dateLength = record[0] > 10 ? 10 : record[0];
  const char* date = reinterpret_cast<const char*>(record + 1);
  bool dated = (dateLength == 10 && (std::memcmp(date, today, 10) == 0 || std::memcmp(date, yesterday, 10) == 0));
  if (!dated || conference < 1 || conference > 200) return;
  ++counts.counted;
  if (size > 0) counts.bytes += size;
  if (size < 2) ++counts.gone;
}

}  // namespace

int main(int argc, char** argv) {
  readDirectories = argc == 5 && std::strcmp(argv[4], "--read-directories") == 0;
  if ((argc != 4 && !readDirectories) || std::strlen(argv[2]) != 10 || std::strlen(argv[3]) != 10) {
    std::fprintf(stderr, "usage: tally_floor ROOT TODAY YESTERDAY [--read-directories]\n");
    return 2;
  }
  const char* root = argv[1];
  char logPath[4096], conferencePath[4096];
  std::snprintf(logPath, sizeof logPath, "%s/bramblix.dat", root);
  std::snprintf(conferencePath, sizeof conferencePath, "%s/CONFER.CFG", root);
  double start = Now();
  int log = open(logPath, O_RDWR | O_CLOEXEC);
  if (log < 0) return 1;
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  fcntl(log, F_OFD_SETLK, &lock);
  static unsigned char block[512 * kRecordSize];
  Counts counts;
  for (ssize_t got; (got = read(log, block, sizeof block)) > 0;) {
    for (ssize_t at = 0; at + kRecordSize <= got; at += kRecordSize) {
      CountRecord(root, conferencePath, block + at, argv[2], argv[3], counts);
    }
  }
  close(log);
  double seconds = Now() - start;
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  double user = static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) * 1e-6;
  std::printf("%ld records: %.4f s, counted %ld, gone %ld, user %.4f s, scanned %ld, peak memory %ld KiB\n",
              counts.records, seconds, counts.counted, counts.gone, user, counts.entriesRead, usage.ru_maxrss);
  return 0;
}
