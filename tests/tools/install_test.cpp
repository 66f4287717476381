// cmake --install into a scratch prefix, then only the installed programs:
// the builder makes a home with a remote call, the door runs it on a pty,
// and the man pages render.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "quillbrook_version.h"
#include "support/caller_end.h"
#include "support/door_process.h"
#include "support/pty_pair.h"
#include "support/run_binary.h"
#include "support/scratch_directory.h"

namespace quillbrook {
namespace {

// Standard output and standard error of a shell command, and its exit code.
testing::BinaryRun RunCommand(const std::string& command) { return testing::RunShell(command + " 2>&1"); }

// The shell's "command -v" exits with 0 only when it finds the name, so tests can skip where a
// tool is absent.
bool HaveProgram(const std::string& name) { return RunCommand("command -v " + name).exitCode == 0; }

// One installation serves the whole suite: SetUpTestSuite runs cmake once, SetUp checks its result
// before each test, and TearDownTestSuite deletes the scratch prefix. The tests share that tree,
// so a test that changed an installed file would affect the ones after it.
class InstallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = new testing::ScratchDirectory();
    // The result is only stored here; SetUp turns a failure into a failed test that shows cmake's
    // output. --install copies what the build directory already holds and does not build, so the
    // programs must be built first.
    install_ = RunCommand("cmake --install '" + std::string(QUILLBROOK_BUILD_DIR) + "' --prefix '" +
                          prefix_->path() + "'");
  }
  static void TearDownTestSuite() {
    delete prefix_;
    // Cleared so that no stale pointer remains between runs; a repeated suite gets a new directory
    // from SetUpTestSuite.
    prefix_ = nullptr;
  }
  // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test works on a
  // partial installation.
  void SetUp() override { ASSERT_EQ(install_.exitCode, 0) << install_.output; }
  // Usable only between SetUpTestSuite and TearDownTestSuite, since it dereferences prefix_.
  static std::string Installed(const std::string& relative) { return *prefix_ / relative; }

  // Static because GoogleTest makes a new fixture object for each test, while the installation has
  // to outlive them all.
  static testing::ScratchDirectory* prefix_;
  static testing::BinaryRun install_;
};

testing::ScratchDirectory* InstallTest::prefix_ = nullptr;
testing::BinaryRun InstallTest::install_;

// Each name is used three ways: as the page's file name, in capitals in its footer, and as a
// reference under SEE ALSO.
constexpr const char* kManPages[] = {"quillbrook", "quillbrook-monitor", "quillbrook-check", "make_bbs_home"};

TEST_F(InstallTest, ProgramsSamplesUnitsAndManPagesLandInTheirPlaces) {
  for (const char* file : {"bin/quillbrook", "bin/make_bbs_home", "bin/quillbrook-check", "bin/quillbrook-monitor",
                           "share/quillbrook/QUILLBY.INI", "share/quillbrook/quillby.ans",
                           "share/quillbrook/quillby.asc", "share/quillbrook/quillbrook.socket",
                           "share/quillbrook/quillbrook@.service", "share/man/man1/quillbrook.1.gz",
                           "share/man/man1/quillbrook-monitor.1.gz", "share/man/man1/quillbrook-check.1.gz",
                           "share/man/man1/make_bbs_home.1.gz", "share/doc/quillbrook/copyright",
                           "share/doc/quillbrook/changelog.gz"}) {
    // A non-fatal check, so one run lists every file that is absent.
    EXPECT_TRUE(std::filesystem::is_regular_file(Installed(file))) << file;
  }
}

TEST_F(InstallTest, InstalledDoorRunsARemoteCallOnAPty) {
  testing::ScratchDirectory home;
  // Port 2 and node 3 must agree with QUILLBROOK_COM2 and -N3 below, or the door would not match
  // the call written here.
  testing::BinaryRun made = RunCommand("'" + Installed("bin/make_bbs_home") + "' --remote --com-port 2 --name 'ADA BYRON' " +
                               "--minutes 30 --no-ansi '" + home.path() + "' 3");
  ASSERT_EQ(made.exitCode, 0) << made.output;
  testing::PtyPair pty = testing::OpenPtyPair();
  testing::DoorStart start;
  start.program = Installed("bin/quillbrook");
  start.arguments = {"-N3"};
  // PCEXPRESS holds a DOS path; with drive C placed at the home, C:\BBS means the home's BBS
  // directory. The door opens the pty's slave side by name, while the caller holds the master.
  start.environment = {{"PCEXPRESS", "C:\\BBS"}, {"QUILLBROOK_DRIVE_C", home.path()},
                       {"QUILLBROOK_COM2", pty.slaveName}};
  start.currentDirectory = home / "DOOR";
  testing::DoorProcess door(start);
  testing::CallerEnd caller(pty.master);
  // The sample settings end with a pause; no ANSI means no escape at all.
  ASSERT_TRUE(caller.ReadUntil("Press any key to return to the board...")) << caller.received << door.output;
  EXPECT_NE(caller.received.find("Welcome back, ADA BYRON..."), std::string::npos);
  EXPECT_NE(caller.received.find("Main Board"), std::string::npos);
  EXPECT_EQ(caller.received.find('\x1b'), std::string::npos);
  // The door is waiting at the pause, so the key has to go out before Wait.
  caller.Send("x");
  EXPECT_EQ(door.Wait(), 0) << door.output;
}

// Every page passes groff's and man's warnings, carries the version in its
// footer and points to the door's page or, the door's, to all the others.
TEST_F(InstallTest, ManPagesRenderWithoutWarningsAndCarryTheVersion) {
  if (!HaveProgram("man") || !HaveProgram("groff")) GTEST_SKIP() << "man-db and groff-base are not installed";
  // The copy into a std::string makes + join text and != compare it, which plain character
  // pointers would not do.
  for (const std::string name : kManPages) {
    SCOPED_TRACE(name);
    const std::string page = Installed("share/man/man1/" + name + ".1.gz");
    // The pipeline's exit code is groff's. -z suppresses the formatted page, so whatever is
    // printed is a warning or an error.
    testing::BinaryRun lint = RunCommand("zcat '" + page + "' | groff -ww -z -man -Tutf8");
    EXPECT_EQ(lint.exitCode, 0);
    EXPECT_EQ(lint.output, "");
    // man's warnings alone: standard error into the pipe, the page away.
    testing::BinaryRun warned = RunCommand("{ MANWIDTH=80 man --warnings -l '" + page + "' 2>&1 >/dev/null; }");
    EXPECT_EQ(warned.exitCode, 0);
    EXPECT_EQ(warned.output, "");
    testing::BinaryRun shown = RunCommand("MANWIDTH=80 man -l '" + page + "'");
    EXPECT_EQ(shown.exitCode, 0) << shown.output;
    // The search starts before the final newline and so finds the one that precedes the last line.
    // For "a\nfoot\n", of size 7, it starts at 5, finds 1 and cuts from 2, giving "foot\n".
    const std::string footer = shown.output.substr(shown.output.find_last_of('\n', shown.output.size() - 2) + 1);
    // rfind from position 0 tests for a prefix. The space after the version stops a longer one
    // from matching, as 1.20 would for 1.2.
    EXPECT_EQ(footer.rfind(std::string("Quillbrook ") + kQuillbrookVersion + " ", 0), 0u) << footer;
    std::string upper = name;
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
    // first.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_NE(footer.find(upper + "(1)"), std::string::npos) << footer;
    const std::string seeAlso = shown.output.substr(shown.output.find("SEE ALSO"));
    for (const std::string other : kManPages) {
      // The door's page must name the three tools and each tool's page only the door: six
      // references over the four pages.
      if (other != name && (name == "quillbrook" || other == "quillbrook")) {
        EXPECT_NE(seeAlso.find(other + "(1)"), std::string::npos) << other;
      }
    }
  }
}

TEST_F(InstallTest, DoorPageHasItsSectionsAndTheSysopKeys) {
  if (!HaveProgram("man")) GTEST_SKIP() << "man-db is not installed";
  testing::BinaryRun shown = RunCommand("MANWIDTH=80 man -l '" + Installed("share/man/man1/quillbrook.1.gz") + "'");
  ASSERT_EQ(shown.exitCode, 0) << shown.output;
  for (const char* section :
       {"SYNOPSIS", "OPTIONS", "SYSOP KEYS", "ENVIRONMENT", "FILES", "EXIT STATUS", "SIGNALS", "EXAMPLES"}) {
    EXPECT_NE(shown.output.find(section), std::string::npos) << section;
  }
  EXPECT_NE(shown.output.find("QUILLBROOK_COMn"), std::string::npos);
  // Cutting at the heading keeps a key named only earlier in the page from counting.
  const std::string keys = shown.output.substr(shown.output.find("SYSOP KEYS"));
  for (const char* key : {"F1", "F9", "F10", "PgUp", "Alt-=", "Alt-K", "Alt-C", "Alt-H", "Alt-D", "Alt-L", "Alt-J",
                          "Alt-T", "Alt-S"}) {
    EXPECT_NE(keys.find(key), std::string::npos) << key;
  }
}

// Every tool's page says what it reads and writes and which options it
// shares: -h, --help and --version, and exit status 2 for a wrong argument.
TEST_F(InstallTest, ToolPagesHaveTheirSectionsAndTheSharedOptions) {
  if (!HaveProgram("man")) GTEST_SKIP() << "man-db is not installed";
  for (const std::string name : {"quillbrook-monitor", "quillbrook-check", "make_bbs_home"}) {
    SCOPED_TRACE(name);
    testing::BinaryRun shown = RunCommand("MANWIDTH=80 man -l '" + Installed("share/man/man1/" + name + ".1.gz") + "'");
    ASSERT_EQ(shown.exitCode, 0) << shown.output;
    for (const char* section : {"SYNOPSIS", "OPTIONS", "ENVIRONMENT", "FILES", "EXIT STATUS", "EXAMPLES"}) {
      // The newlines on both sides require the heading alone on its line at the left margin, so
      // the same word in running text does not count.
      EXPECT_NE(shown.output.find("\n" + std::string(section) + "\n"), std::string::npos) << section;
    }
    EXPECT_NE(shown.output.find(" -h | --help | --version\n"), std::string::npos);
    const std::string status = shown.output.substr(shown.output.find("EXIT STATUS"));
    // This relies on man's layout: seven spaces of indent, the code, then padding that starts the
    // text at column 14 counted from 0.
    EXPECT_NE(status.find("       2      A wrong "), std::string::npos) << status;
    EXPECT_EQ(shown.output.find("C::"), std::string::npos);
  }
}

}  // namespace
}  // namespace quillbrook
