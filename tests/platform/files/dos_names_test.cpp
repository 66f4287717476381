/*
 * Checks how a DOS name becomes a host path, first as text and then against real directories.
 * SplitDosName runs over a table of names and their expected parts. The resolver tests lay out
 * files in a scratch directory, which the fixture names in the variable for drive C, and compare
 * the path that comes back. They settle which entry wins when several differ only in case, and
 * when a missing component still gives a path.
 */
#include "platform/files/dos_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_environment.h"
#include "support/scratch_directory.h"

namespace quillbrook {
namespace {

using testing::CurrentDirectoryGuard;
using testing::FakeEnvironment;
using testing::ScratchDirectory;

struct SplitCase {
  const char* dosName;
  // The letter in capitals whatever the case given, or 0 for a name without a drive.
  char drive;
  // Independent of the drive: "d:FILE.TXT" has a drive but no root, while a leading backslash
  // alone gives a root but no drive.
  bool fromRoot;
  // Runs of separators leave no empty component, so \\BBS\\\X gives BBS and X.
  std::vector<std::string> components;
};

TEST(SplitDosName, TakesDriveRootAndComponentsApart) {
  const SplitCase cases[] = {
      {"C:\\BBS\\PCEDOOR.DA1", 'C', true, {"BBS", "PCEDOOR.DA1"}},
      {"c:/bbs/", 'C', true, {"bbs"}},
      {"d:FILE.TXT", 'D', false, {"FILE.TXT"}},
      {"\\\\BBS\\\\\\X", 0, true, {"BBS", "X"}},
      {"quillby.ini", 0, false, {"quillby.ini"}},
      {"sub\\dir/mixed", 0, false, {"sub", "dir", "mixed"}},
      {"..\\UP.ZIP", 0, false, {"..", "UP.ZIP"}},
      {"C:", 'C', false, {}},
      {"", 0, false, {}},
      // Only a letter and a colon make a drive.
      {"1:X", 0, false, {"1:X"}},
      {"AB:X", 0, false, {"AB:X"}},
  };
  for (const SplitCase& c : cases) {
    DosPath path = SplitDosName(c.dosName);
    EXPECT_EQ(path.drive, c.drive) << c.dosName;
    EXPECT_EQ(path.fromRoot, c.fromRoot) << c.dosName;
    EXPECT_EQ(path.components, c.components) << c.dosName;
  }
}

class DosNameResolverTest : public ::testing::Test {
 protected:
  DosNameResolverTest() : resolver(environment) {
    // Set after the resolver is built, so the tests need it to read the variables no earlier than
    // a look-up.
    environment.values["QUILLBROOK_DRIVE_C"] = scratch.path();
  }
  std::string Resolved(const std::string& dosName) {
    return resolver.Resolve(dosName).value_or("<none>");
  }

  ScratchDirectory scratch;
  FakeEnvironment environment;
  DosNameResolver resolver;
};

TEST_F(DosNameResolverTest, DriveLetterInEitherCaseUsesItsVariable) {
  scratch.Write("Bbs/Express.Cf1", "x");
  std::string expected = scratch / "Bbs/Express.Cf1";
  EXPECT_EQ(Resolved("C:\\BBS\\EXPRESS.CF1"), expected);
  EXPECT_EQ(Resolved("c:/bbs/express.cf1"), expected);
  EXPECT_EQ(Resolved("c:bbs\\Express.cf1"), expected);
}

TEST_F(DosNameResolverTest, UnsetDriveIsTheHostRoot) {
  EXPECT_EQ(Resolved("Z:\\TMP"), "/tmp");
  EXPECT_EQ(Resolved("\\tmp"), "/tmp");
}

TEST_F(DosNameResolverTest, ExactNameIsPreferredOverOtherCases) {
  scratch.Write("dir/UP.ZIP", "1");
  scratch.Write("dir/up.zip", "2");
  scratch.Write("dir/Up.Zip", "3");
  EXPECT_EQ(Resolved("C:\\dir\\up.zip"), scratch / "dir/up.zip");
  EXPECT_EQ(Resolved("C:\\dir\\Up.Zip"), scratch / "dir/Up.Zip");
  // No exact entry: the capitals come first in byte order.
  EXPECT_EQ(Resolved("C:\\dir\\uP.zIp"), scratch / "dir/UP.ZIP");
}

TEST_F(DosNameResolverTest, WithoutCapitalsTheFirstMatchInByteOrderIsUsed) {
  scratch.Write("Dir/qUILLBY.ini", "1");
  scratch.Write("Dir/Quillby.ini", "2");
  scratch.Write("Dir/quillby.INI", "3");
  scratch.Write("dIR/other", "4");
  // "Dir" < "dIR" and "Quillby.ini" < "qUILLBY.ini" < "quillby.INI".
  EXPECT_EQ(Resolved("C:\\DIR\\quillby.ini"), scratch / "Dir/Quillby.ini");
  // Directories too, even when a later variant holds the file wanted.
  EXPECT_EQ(Resolved("C:\\dir\\OTHER"), scratch / "Dir/OTHER");
}

TEST_F(DosNameResolverTest, MissingLastComponentKeepsTheNameGiven) {
  scratch.MakeDirectory("Home");
  EXPECT_EQ(Resolved("C:\\HOME\\New.Dat"), scratch / "Home/New.Dat");
}

// A missing entry is let pass only as the last component. Here a missing directory, a file used as
// one, or the absence of the drive's own directory breaks the way.
TEST_F(DosNameResolverTest, MissingOrFileDirectoryOnTheWayGivesNothing) {
  scratch.Write("file.txt", "x");
  EXPECT_FALSE(resolver.Resolve("C:\\NOWHERE\\X.DAT").has_value());
  EXPECT_FALSE(resolver.Resolve("C:\\FILE.TXT\\X.DAT").has_value());
  environment.values["QUILLBROOK_DRIVE_Q"] = scratch / "absent";
  EXPECT_FALSE(resolver.Resolve("Q:\\X.DAT").has_value());
}

TEST_F(DosNameResolverTest, NameWithoutDriveIsRelativeToTheCurrentDirectory) {
  scratch.Write("QUILLBY.INI", "x");
  scratch.Write("Sub/QUILLBY.INI", "x");
  CurrentDirectoryGuard inScratch(scratch.path());
  // The path comes back relative too, so it holds only while the current directory stays the same.
  EXPECT_EQ(Resolved("quillby.ini"), "QUILLBY.INI");
  EXPECT_EQ(Resolved("sub\\quillby.ini"), "Sub/QUILLBY.INI");
  EXPECT_EQ(Resolved("SUB"), "Sub");
}

}  // namespace
}  // namespace quillbrook
