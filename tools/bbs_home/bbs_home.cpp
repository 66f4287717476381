/*
 * Writes a BBS home with sample data under a root directory, for one call described by a
 * SampleCall. The record makers fill the drop file, configuration, conferences and upload log in
 * memory; WriteSampleHome then makes the directories, stores the records in BBS, gives the uploads
 * files of the listed sizes and copies the door's settings and screens to DOOR. A directory has to
 * be made before the files in it, because the file writers do not create one. Failures are thrown
 * as exceptions, and what was written before them stays on disk.
 */
#include "bbs_home/bbs_home.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "report/dates.h"

namespace quillbrook::bbs_home {

DropFileRecord SampleDropFile() {
  DropFileRecord drop;
  drop.SetText(drop_field::kUserName, "SAMPLE CALLER");
  drop.SetText(drop_field::kUserLocation, "Brookside, Quillshire");
  drop.SetText(drop_field::kPhoneNumber, "555-0134");
  drop.SetText(drop_field::kLastTimeOn, "21:04");
  drop.SetText(drop_field::kLastDateOn, "12-01-96");
  // Both ends are included, which sets 201 flags of one byte each, indexed by conference number.
  for (int n = 0; n <= 200; ++n) drop.SetByte(drop_field::kConferenceFlags + n, 1);
  drop.SetWord(drop_field::kSecurityLevel, 10);
  drop.SetWord(drop_field::kPageLength, 24);
  drop.SetWord(drop_field::kTimesCalled, 42);
  drop.SetByte(drop_field::kComPort, 1);
  drop.SetLong(drop_field::kBaudRate, 28800);
  drop.SetByte(drop_field::kActiveConference, 1);
  drop.SetByte(drop_field::kCallerNode, 1);
  drop.SetInteger(drop_field::kMinutesLeft, 60);
  drop.SetByte(drop_field::kAnsiCaller, 1);
  drop.SetByte(drop_field::kLocalCall, 1);
  return drop;
}

SystemConfigRecord SampleSystemConfig() {
  SystemConfigRecord config;
  config.SetText(config_field::kBoardName, "Quillbrook Sample BBS");
  config.SetText(config_field::ComputerTypeName(0), "IBM PC");
  config.SetText(config_field::kDisplayFilePath, "C:\\BBS\\DISPLAY\\");
  // Each colour sequence starts with 0, which resets the attributes, so bold from an earlier
  // colour does not carry over into the next.
  config.SetText(config_field::kThemeColour1, "\x1b[0;37m");
  config.SetText(config_field::kThemeColour2, "\x1b[0;1;34m");
  config.SetText(config_field::kThemeColour3, "\x1b[0;1;37m");
  config.SetText(config_field::kThemeColour4, "\x1b[0;34m");
  config.SetText(config_field::kBoardLocation, "Quillshire");
  return config;
}

// The directory goes into slot 0 and the upload index points at slot 0; the two have to change
// together.
ConferenceRecord MakeConference(std::string_view name, std::string_view uploadDirectory) {
  ConferenceRecord conference;
  conference.SetText(conference_field::kConfName, name);
  conference.SetText(conference_field::Directory(0), uploadDirectory);
  conference.SetWord(conference_field::kUploadDirIndex, 0);
  return conference;
}

UploadLogRecord MakeUpload(std::string_view date, int16_t conference, std::string_view fileName) {
  UploadLogRecord record;
  record.SetText(upload_field::kDate, date);
  record.SetInteger(upload_field::kConference, conference);
  record.SetText(upload_field::kFileName, fileName);
  return record;
}

std::string DateDaysBack(int daysBack) {
  time_t now = time(nullptr) - static_cast<time_t>(daysBack) * 86400;
  struct tm parts {};
  localtime_r(&now, &parts);
  // The parts are already those of the earlier day, so "today" in the result is that day. The tm
  // fields count years from 1900 and months from 0: December is 11 and is passed as 12.
  return BuildReportDates(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday).today;
}

namespace {

// A file is written where it is, never through a symbolic link planted in
// its place: that could make the builder overwrite any file its user may
// write.
int OpenForWriting(const std::string& hostPath) {
  // O_NOFOLLOW guards only the last component of the path; links among the directories above it
  // are caught by MakeHomeDirectories. An existing file is emptied as soon as it is opened.
  int fd = open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0 && errno == ELOOP) throw std::runtime_error(hostPath + " is a symbolic link; nothing is written through it");
  if (fd < 0) throw std::runtime_error("cannot write " + hostPath + ": " + std::strerror(errno));
  return fd;
}

// Owns the descriptor, so that it is closed when Fail throws as well. Copying is deleted because
// two copies would close the same descriptor. If opening throws, the destructor does not run and
// there is nothing to close.
struct WrittenFile {
  explicit WrittenFile(const std::string& hostPath) : path(hostPath), fd(OpenForWriting(hostPath)) {}
  ~WrittenFile() { close(fd); }
  WrittenFile(const WrittenFile&) = delete;
  WrittenFile& operator=(const WrittenFile&) = delete;
  // Reads errno, so it must be called straight after the failed call, before anything else can
  // change it.
  void Fail() const { throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno)); }

  std::string path;
  int fd;
};

}  // namespace

void WriteBytes(const std::string& hostPath, std::string_view bytes) {
  WrittenFile file(hostPath);
  // A write may take fewer bytes than offered: if 4 of 10 are taken, the next round offers 6 from
  // offset 4. Empty input skips the loop and leaves an empty file.
  for (size_t done = 0; done < bytes.size();) {
    ssize_t put = write(file.fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    // A result of 0 counts as a failure too, since the loop would otherwise repeat without
    // progress.
    if (put <= 0) file.Fail();
    done += static_cast<size_t>(put);
  }
}

// Sparse: a test may want a file of gigabytes without writing them.
void WriteSizedFile(const std::string& hostPath, size_t size) {
  WrittenFile file(hostPath);
  // The file is empty after opening, so this extends it with zeros; size 0 leaves it empty.
  if (ftruncate(file.fd, static_cast<off_t>(size)) != 0) file.Fail();
}

// Directories that already exist are no error. Unlike MakeHomeDirectories, this does not look for
// symbolic links.
void MakeDirectories(const std::string& hostPath) { std::filesystem::create_directories(hostPath); }

namespace {

struct SampleConference {
  const char* name;
  const char* directory;  // under root/UPLOADS
};

// The order matters: a conference's number is its position counted from 1, so "Private" is 4. An
// insertion shifts the numbers used in kUploads and the flag that SampleCallDropFile clears.
constexpr SampleConference kConferences[] = {
    {"Main Board", "MAIN"},    {"Programming", "PROG"}, {"Games", "GAMES"},
    {"Private", "PRIVATE"},    {"Graphics & ANSI", "ART"}, {"Music Trackers", "MUSIC"},
    {"Utilities", "UTILS"},
};

struct SampleUpload {
  int conference;
  int daysBack;
  const char* fileName;
  long size;  // -1: the file is gone
};

// Beside ordinary files the table has an empty one (size 0), two that are logged but not on disk
// (-1), an upload five days old and one in the conference closed to the sample caller.
constexpr SampleUpload kUploads[] = {
    {1, 0, "NEWS1226.TXT", 4211},   {1, 0, "BBSLIST.ZIP", 88123},  {1, 1, "RULES.TXT", 1902},
    {2, 0, "PASCAL7.ZIP", 1302117}, {2, 1, "ASMTUT.ZIP", 221004},  {2, 1, "BROKEN.ZIP", -1},
    {3, 0, "DOOM2WAD.ZIP", 5123312}, {3, 0, "EMPTY.ZIP", 0},       {3, 1, "TETRIS.ZIP", 40321},
    {4, 0, "SECRET.ZIP", 1000},     {5, 1, "ACIDPAK.ZIP", 712345}, {6, 5, "OLDSONG.MOD", 98765},
    {7, 1, "PKZ204G.EXE", 202574},  {7, 1, "GONE.ARJ", -1},
};

}  // namespace

DropFileRecord SampleCallDropFile(const SampleCall& call) {
  // Starts from the full sample, so fields the call does not describe, such as the phone number
  // and baud rate, keep their sample values.
  DropFileRecord drop = SampleDropFile();
  drop.SetText(drop_field::kUserName, call.userName);
  // The casts here and below narrow without a check; keeping the values in range is up to whoever
  // fills the call, as ParseHomeCommand does for its options.
  drop.SetByte(drop_field::kCallerNode, static_cast<uint8_t>(call.node));
  drop.SetByte(drop_field::kLocalCall, call.remote ? 0 : 1);
  drop.SetByte(drop_field::kComPort, static_cast<uint8_t>(call.comPort));
  drop.SetInteger(drop_field::kMinutesLeft, static_cast<int16_t>(call.minutesLeft));
  drop.SetWord(drop_field::kSecurityLevel, static_cast<uint16_t>(call.securityLevel));
  drop.SetByte(drop_field::kAnsiCaller, call.ansi ? 1 : 0);
  drop.SetByte(drop_field::kConferenceFlags + 4, 0);  // the caller may not see "Private"
  return drop;
}

void WriteSampleHome(const std::string& root, int node, const std::string& samplesDirectory) {
  SampleCall call;
  call.node = node;
  WriteSampleHome(root, call, samplesDirectory);
}

namespace {

// The directories of the home under root, made where missing; a symbolic
// link among them is refused, so that nothing lands outside the home.
void MakeHomeDirectories(const std::string& root, const std::string& relative) {
  std::filesystem::path at = root;
  // Goes down one component at a time: "UPLOADS/MAIN" checks root/UPLOADS first, then
  // root/UPLOADS/MAIN. The root itself is not checked.
  for (const std::filesystem::path& part : std::filesystem::path(relative)) {
    at /= part;
    std::error_code error;
    // Looks at the entry itself and not at a link's target. With the error argument a missing
    // entry does not throw but counts as not existing below.
    std::filesystem::file_status status = std::filesystem::symlink_status(at, error);
    if (std::filesystem::is_symlink(status)) {
      throw std::runtime_error(at.string() + " is a symbolic link; nothing is written through it");
    }
    if (!std::filesystem::exists(status)) {
      std::filesystem::create_directory(at);
    } else if (!std::filesystem::is_directory(status)) {
      throw std::runtime_error(at.string() + " is in the way of a directory of the home");
    }
  }
}

std::string FileBytes(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + hostPath);
  std::ostringstream bytes;
  // An empty file inserts nothing and sets the stream's fail bit, but str() still returns the
  // empty string wanted here.
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

void WriteSampleHome(const std::string& root, const SampleCall& call, const std::string& samplesDirectory) {
  // The root comes first, because MakeHomeDirectories creates one level at a time and needs its
  // parent to exist.
  MakeDirectories(root);
  const std::string bbs = root + "/BBS";
  MakeHomeDirectories(root, "BBS");
  MakeHomeDirectories(root, "DOOR");
  const int node = call.node;
  DropFileRecord drop = SampleCallDropFile(call);
  // Gives one character only for nodes 0 to 9: node 3 becomes "3" and the drop file PCEDOOR.DA3.
  const std::string digit(1, static_cast<char>('0' + node));
  WriteRecords(bbs + "/PCEDOOR.DA" + digit, std::vector{drop});
  WriteRecords(bbs + "/EXPRESS.CF" + digit, std::vector{SampleSystemConfig()});
  std::vector<ConferenceRecord> conferences;
  for (const SampleConference& c : kConferences) {
    MakeHomeDirectories(root, std::string("UPLOADS/") + c.directory);
    // The record holds the DOS path, such as C:\UPLOADS\PROG\, for the host directory
    // root/UPLOADS/PROG; the two agree when drive C stands for the root.
    conferences.push_back(MakeConference(c.name, std::string("C:\\UPLOADS\\") + c.directory + "\\"));
  }
  WriteRecords(bbs + "/CONFER.CFG", conferences);
  std::vector<UploadLogRecord> log;
  for (const SampleUpload& u : kUploads) {
    log.push_back(MakeUpload(DateDaysBack(u.daysBack), static_cast<int16_t>(u.conference), u.fileName));
    if (u.size >= 0) {
      // Conference numbers start at 1 and the array at 0: PASCAL7.ZIP, in conference 2, uses entry
      // 1 and lands in root/UPLOADS/PROG. The loop above has already made that directory.
      WriteSizedFile(root + "/UPLOADS/" + kConferences[u.conference - 1].directory + "/" + u.fileName,
                     static_cast<size_t>(u.size));
    }
  }
  WriteRecords(bbs + "/" + kUploadLogName, log);
  for (const char* name : {"QUILLBY.INI", "quillby.ans", "quillby.asc"}) {
    // The sample is read in full before the target is opened, so a sample that cannot be opened
    // throws without emptying the file in DOOR.
    WriteBytes(root + "/DOOR/" + name, FileBytes(samplesDirectory + "/" + name));
  }
}

}  // namespace quillbrook::bbs_home
