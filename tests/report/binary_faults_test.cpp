// The door binary when its files or its caller let it down: directories
// where files should be, a drop file that cannot be written at the end, a
// caller's line that goes at chosen moments, signals in the middle of the
// tally. Each run ends with its exit code, the drop file's minutes written
// back once (or not at all when it cannot be), and nothing else in it changed.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <poll.h>

#include "bbs_home/bbs_home.h"
#include "support/pty_pair.h"
#include "support/door_process.h"
#include "support/report_home.h"
#include "support/run_binary.h"
#include "support/test_text.h"
#include "support/write_counter.h"

namespace quillbrook {
namespace {

constexpr int16_t kMinutes = 45;

struct Pty : testing::PtyPair {
  Pty() : PtyPair(testing::OpenPtyPair()) {}
  ~Pty() { Close(); }
  // Reads until `count` bytes came (or the text), then stops reading.
  bool ReadUntil(size_t count, const std::string& text = {}, int timeoutMs = 10000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (received.size() < count && (text.empty() || received.find(text) == std::string::npos)) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[256];
      ssize_t got = read(master, buffer, std::min(sizeof buffer, count - received.size()));
      if (got <= 0) return false;
      received.append(buffer, static_cast<size_t>(got));
    }
    return true;
  }
  void Close() {
    if (master >= 0) close(master);
    master = -1;
  }
  std::string received;
};

class BinaryFaultsTest : public ::testing::Test, public testing::ReportHome {
 protected:
  BinaryFaultsTest() {
    drop.SetInteger(drop_field::kMinutesLeft, kMinutes);
    WriteDropFile();
    bbs_home::WriteSizedFile(home / "UP/MAIN/NEW.ZIP", 1000);
    home.Write("DOOR/quillby.asc", "The header\r\n");
    Log({bbs_home::MakeUpload(bbs_home::DateDaysBack(0), 1, "NEW.ZIP")});
  }
  std::string DropPath() const { return home / "BBS/PCEDOOR.DA1"; }
  // A remote call on a pty, whose master the test holds.
  void CallOn(const Pty& pty) {
    MakeCallRemote();
    WriteDropFile();
    environment["QUILLBROOK_COM1"] = pty.slaveName;
  }
  // So many conferences with uploads that the table fills the line's buffers.
  void LongTable() {
    std::vector<ConferenceRecord> conferences;
    std::vector<UploadLogRecord> log;
    for (int n = 1; n <= 200; ++n) {
      conferences.push_back(bbs_home::MakeConference("Conference " + std::to_string(n), "C:\\UP\\MAIN\\"));
      log.push_back(bbs_home::MakeUpload(bbs_home::DateDaysBack(0), static_cast<int16_t>(n), "NEW.ZIP"));
    }
    bbs_home::WriteRecords(home / "BBS/CONFER.CFG", conferences);
    for (int n = 0; n < 256; ++n) drop.SetByte(drop_field::kConferenceFlags + std::min(n, 200), 1);
    WriteDropFile();
    Log(log);
  }
  // A log long enough that its tally takes a while (200000 records: a second
  // or more), perhaps ending in half a record.
  void LongLog(size_t records, const std::string& end = {}) {
    std::string bytes = bbs_home::Concatenated(std::vector<UploadLogRecord>(
        records, bbs_home::MakeUpload(bbs_home::DateDaysBack(3), 1, "NEW.ZIP")));
    bbs_home::WriteBytes(home / ("BBS/" + std::string(kUploadLogName)), bytes + end);
  }
  // The drop file now: the minutes as expected, every other byte as it was.
  void ExpectDropFile(bool minutesWrittenBack) {
    DropFileRecord now = DropFileOnDisk();
    int16_t left = now.Integer(drop_field::kMinutesLeft);
    if (minutesWrittenBack) {
      EXPECT_TRUE(left == kMinutes || left == kMinutes - 1) << left;
    } else {
      EXPECT_EQ(left, 0);
    }
    now.SetInteger(drop_field::kMinutesLeft, kMinutes);
    EXPECT_EQ(now.bytes, drop.bytes);
  }
  // The minutes on disk are made 0 once the door has read them: only its
  // write-back can put them back.
  void ZeroMinutesOnDisk() {
    DropFileRecord zeroed = drop;
    zeroed.SetInteger(drop_field::kMinutesLeft, 0);
    bbs_home::WriteRecords(DropPath(), std::vector{zeroed});
  }
};

TEST_F(BinaryFaultsTest, ADirectoryWhereAFileShouldBe) {
  struct Case {
    std::string file;
    const char* screen;  // "" when the report runs
  } cases[] = {
      {"DOOR/QUILLBY.INI", "QUILLBY.INI not found!"},
      {"BBS/" + std::string(kUploadLogName), "BRAMBLIX.DAT not found!"},
      {"BBS/PCEDOOR.DA1", "Error: No dropfile found!"},
      {"BBS/EXPRESS.CF1", ""},
      {"BBS/CONFER.CFG", ""},
      {"DOOR/quillby.asc", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = home / c.file;
    std::string saved = path + ".saved";
    std::filesystem::rename(path, saved);
    std::filesystem::create_directory(path);
    testing::DoorStart start = Start();
    testing::BinaryRun run = testing::RunDoorBinary(start.arguments, start.environment, start.currentDirectory);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string text = testing::ReadableOutput(run.output);
    if (*c.screen) {
      EXPECT_NE(text.find(c.screen), std::string::npos) << text;
    } else {
      EXPECT_NE(text.find(" | 001 |"), std::string::npos) << text;
    }
    EXPECT_EQ(text.find("trapped a runtime error"), std::string::npos) << text;
    std::filesystem::remove(path);
    std::filesystem::rename(saved, path);
    if (c.file != "BBS/PCEDOOR.DA1") ExpectDropFile(true);
  }
}

// At the closing pause the drop file is taken away and a directory put in its
// place: the write-back cannot open it, and the file set aside is untouched.
TEST_F(BinaryFaultsTest, DropFileReplacedByADirectoryBeforeTheWriteBack) {
  home.Write("DOOR/QUILLBY.INI", testing::kPausingSettings);
  testing::DoorProcess door(Start());
  ASSERT_TRUE(door.WaitForOutput("Press a key..."));
  ZeroMinutesOnDisk();
  std::filesystem::rename(DropPath(), DropPath() + ".away");
  std::filesystem::create_directory(DropPath());
  door.Signal(SIGTERM);
  EXPECT_EQ(door.Wait(), 0);
  std::filesystem::remove(DropPath());
  std::filesystem::rename(DropPath() + ".away", DropPath());
  ExpectDropFile(false);
}

// At the closing pause the drop file is made read-only; the door cannot
// write it back and ends normally. Root may write anything, so as root the
// door runs as the unprivileged user 65534 in a child of the test.
TEST_F(BinaryFaultsTest, DropFileReadOnlyAtTheWriteBack) {
  home.Write("DOOR/QUILLBY.INI", testing::kPausingSettings);
  bool asRoot = geteuid() == 0;
  testing::DoorStart start = Start();
  if (asRoot) {
    // The build tree may lie where that user cannot reach: the door runs
    // from a copy in the home.
    start.program = home / "quillbrook";
    std::filesystem::copy_file(QUILLBROOK_BINARY, start.program);
    chmod(home.path().c_str(), 0755);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
      ASSERT_EQ(chown(entry.path().c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(chown(home.path().c_str(), 65534, 65534), 0);
  }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (asRoot && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    testing::DoorProcess door(start);
    if (!door.WaitForOutput("Press a key...")) _exit(91);
    ZeroMinutesOnDisk();
    if (chmod(DropPath().c_str(), 0444) != 0) _exit(92);
    door.Signal(SIGTERM);
    _exit(door.Wait());
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ExpectDropFile(false);
}

// The caller goes while the table is on its way: the door ends as for a lost
// carrier, wherever in the table that happens.
TEST_F(BinaryFaultsTest, LineClosedPartWayThroughTheTable) {
  LongTable();
  for (size_t bytesRead : {size_t{1}, size_t{300}, size_t{4000}, size_t{12000}}) {
    SCOPED_TRACE(bytesRead);
    Pty pty;
    CallOn(pty);
    testing::WriteCounter writes(DropPath());
    testing::DoorProcess door(Start());
    ASSERT_TRUE(pty.ReadUntil(bytesRead));
    pty.Close();
    EXPECT_EQ(door.Wait(), 99) << door.output;
    EXPECT_EQ(writes.Writes(), 1);
    ExpectDropFile(true);
  }
}

// The caller goes while a long log is tallied, which then turns out to end
// in half a record: the lost carrier ends the door, found in the tally or by
// the trapped-error screen.
TEST_F(BinaryFaultsTest, LineClosedBeforeTheTrappedErrorScreen) {
  LongLog(20000, std::string(13, 'x'));
  Pty pty;
  CallOn(pty);
  testing::WriteCounter writes(DropPath());
  testing::DoorProcess door(Start());
  ASSERT_TRUE(pty.ReadUntil(100000, "Counting..."));
  pty.Close();
  EXPECT_EQ(door.Wait(), 99) << door.output;
  EXPECT_EQ(writes.Writes(), 1);
  ExpectDropFile(true);
}

// A signal from the BBS in the middle of a long tally ends the door at once,
// as a lost carrier (SIGHUP) or a hang-up (SIGTERM, SIGINT).
TEST_F(BinaryFaultsTest, SignalsDuringTheTally) {
  LongLog(200000);
  for (auto [signal, exitCode] : {std::pair{SIGHUP, 99}, std::pair{SIGTERM, 0}, std::pair{SIGINT, 0}}) {
    SCOPED_TRACE(signal);
    WriteDropFile();
    testing::WriteCounter writes(DropPath());
    // Unbatched, so that "Counting..." is out before the tally begins.
    testing::DoorProcess door(Start({"-N1", "-D"}));
    ASSERT_TRUE(door.WaitForOutput("Counting..."));
    door.Signal(signal);
    EXPECT_EQ(door.Wait(), exitCode) << door.output;
    std::string text = testing::ReadableOutput(door.output);
    EXPECT_EQ(text.find("trapped a runtime error"), std::string::npos) << text;
    EXPECT_EQ(text.find("Nothing new here"), std::string::npos) << text;  // the tally never ended
    EXPECT_EQ(writes.Writes(), 1);
    ExpectDropFile(true);
  }
}

// A header of gigabytes without a line end is one endless line to read: a
// signal must end the door inside it, not after it.
TEST_F(BinaryFaultsTest, SignalInsideAHugeHeaderLine) {
  for (const char* header : {"DOOR/quillby.asc", "DOOR/quillby.ans"}) {
    bbs_home::WriteSizedFile(home / header, size_t{20} << 30);  // sparse: NUL bytes, no CR
  }
  testing::WriteCounter writes(DropPath());
  testing::DoorProcess door(Start({"-N1", "-D"}));
  ASSERT_TRUE(door.WaitForOutput("Counting..."));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the one record is long counted
  door.Signal(SIGHUP);
  EXPECT_EQ(door.Wait(5000), 99) << door.output;
  EXPECT_EQ(writes.Writes(), 1);
  ExpectDropFile(true);
}

// The caller hangs up in the middle of a long phase and the BBS sends no
// signal: the door finds the carrier gone within the phase, not at its end
// (hours away here), and ends as a lost carrier at a print does.
TEST_F(BinaryFaultsTest, CallerHangingUpInALongPhase) {
  struct Case {
    const char* phase;
    std::vector<std::string> hugeFiles;  // sparse: NUL bytes, no CR
  } cases[] = {
      {"the tally of an endless log", {"BBS/" + std::string(kUploadLogName)}},
      {"a header line without end", {"DOOR/quillby.asc", "DOOR/quillby.ans"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    Log({bbs_home::MakeUpload(bbs_home::DateDaysBack(0), 1, "NEW.ZIP")});
    home.Write("DOOR/quillby.asc", "The header\r\n");
    for (const std::string& file : c.hugeFiles) bbs_home::WriteSizedFile(home / file, size_t{20} << 30);
    Pty pty;
    CallOn(pty);
    testing::DoorProcess door(Start({"-N1", "-D"}));
    ASSERT_TRUE(door.WaitForOutput("Counting..."));
    ZeroMinutesOnDisk();
    testing::WriteCounter writes(DropPath());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // deep in the phase
    pty.Close();
    EXPECT_EQ(door.Wait(5000), 99) << door.output;
    EXPECT_NE(door.output.find("No carrier..., Exiting with error level 99."), std::string::npos)
        << door.output;
    EXPECT_EQ(writes.Writes(), 1);
    ExpectDropFile(true);
  }
}

// A drop file in lower case is found by a scan of the BBS's directory, done
// again at the write-back when another node has changed the directory since.
// The ending that is under way (the BBS's signal, the caller gone) must not
// end the door a second time from inside that scan.
TEST_F(BinaryFaultsTest, WriteBackThroughADirectoryScanAfterTheCallEnded) {
  constexpr int kCallerHangsUp = 0;
  home.Write("DOOR/QUILLBY.INI", testing::kPausingSettings);
  const std::string lowerCaseDrop = home / "BBS/pcedoor.da1";
  struct Ending {
    int signal;
    int exitCode;
  } endings[] = {{SIGTERM, 0}, {SIGHUP, 99}, {kCallerHangsUp, 99}};
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.signal);
    Pty pty;
    CallOn(pty);
    std::filesystem::rename(DropPath(), lowerCaseDrop);
    testing::DoorProcess door(Start());
    ASSERT_TRUE(pty.ReadUntil(100000, "Press a key..."));
    DropFileRecord zeroed = drop;
    zeroed.SetInteger(drop_field::kMinutesLeft, 0);
    bbs_home::WriteRecords(lowerCaseDrop, std::vector{zeroed});
    bbs_home::WriteBytes(home / "BBS/NODE2.TMP", "another node's file");
    if (ending.signal == kCallerHangsUp) {
      pty.Close();
    } else {
      door.Signal(ending.signal);
    }
    EXPECT_EQ(door.Wait(), ending.exitCode) << door.output;
    std::string written = testing::ReadFileBytes(lowerCaseDrop);
    ASSERT_EQ(written.size(), DropFileRecord::kSize);
    DropFileRecord onDisk;
    std::copy(written.begin(), written.end(), onDisk.bytes.begin());
    int16_t left = onDisk.Integer(drop_field::kMinutesLeft);
    EXPECT_TRUE(left == kMinutes || left == kMinutes - 1) << left;
    std::filesystem::remove(lowerCaseDrop);
    std::filesystem::remove(home / "BBS/NODE2.TMP");
  }
}

}  // namespace
}  // namespace quillbrook
