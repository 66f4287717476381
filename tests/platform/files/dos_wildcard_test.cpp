#include "platform/files/dos_wildcard.h"
#include "platform/system/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace quillbrook {
namespace {

struct WildcardCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(DosWildcardMatch, FollowsDosSearchRules) {
  const WildcardCase cases[] = {
      // "*.*" is everything, with or without an extension.
      {"*.*", "FILE.TXT", true},
      {"*.*", "README", true},
      {"*.*", "archive.tar.gz", true},
      {"*.*", ".profile", true},
      // Without a dot in the pattern only names without extension match.
      {"*", "README", true},
      {"*", "FILE.TXT", false},
      {"FOO*", "FOOBAR", true},
      {"FOO*", "FOOBAR.TXT", false},
      // A star ends its half; what follows it there is ignored.
      {"FOO*.TXT", "FOO.TXT", true},
      {"FOO*.TXT", "FOOBAR.TXT", true},
      {"FOO*.TXT", "FOOBAR.TXTX", false},
      {"FOO*.TXT", "FO.TXT", false},
      {"A*B.TXT", "AXYZ.TXT", true},
      {"*.T*", "x.tmp", true},
      {"*.T*", "x.dat", false},
      // A question mark is one character, or a blank past the name's end.
      {"FO?.TXT", "FOX.TXT", true},
      {"FO?.TXT", "FO.TXT", true},
      {"FO?.TXT", "FOXY.TXT", false},
      {"F?O", "FO", false},
      {"????????.???", "UPLOAD.ZIP", true},
      {"FILE.?", "FILE", true},
      // Case does not count for a to z, and the last dot splits the name.
      {"upload.zip", "UPLOAD.ZIP", true},
      {"*.GZ", "archive.tar.gz", true},
      {"ARCHIVE.*", "archive.tar.gz", false},
      {"FOO.", "FOO", true},
      {"FOO.", "FOO.TXT", false},
      {"FOO", "FOO.TXT", false},
      // Only a to z are folded: accented bytes compare exactly.
      {"\xe9*.*", "\xc9t\xe9.txt", false},
  };
  for (const WildcardCase& c : cases) {
    EXPECT_EQ(DosWildcardMatch(c.pattern, c.name), c.matches)
        << "pattern " << c.pattern << " name " << c.name;
  }
}

TEST(DosNameCompare, FoldsOnlyLettersAToZ) {
  EXPECT_TRUE(EqualsIgnoringCase("quillby.ini", "QUILLBY.INI"));
  EXPECT_TRUE(EqualsIgnoringCase("MiXeD_1.Dat", "mixed_1.DAT"));
  EXPECT_FALSE(EqualsIgnoringCase("quillby.ini", "quillby.in"));
  EXPECT_FALSE(EqualsIgnoringCase("\xe9", "\xc9"));
  EXPECT_FALSE(EqualsIgnoringCase("[", "{"));  // 0x5B and 0x7B differ by 0x20 too
  EXPECT_TRUE(HasWildcard("A?.TXT"));
  EXPECT_TRUE(HasWildcard("*"));
  EXPECT_FALSE(HasWildcard("PLAIN.TXT"));
}

}  // namespace
}  // namespace quillbrook
