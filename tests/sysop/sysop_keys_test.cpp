// The sysop keys' table against the man page and the README, so that a key
// added, dropped or renamed in one of them cannot pass unseen.
#include "sysop/sysop_keys.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/std_regex.h"
#include "support/test_text.h"

namespace quillbrook {
namespace {

std::string SourceFile(const std::string& path) {
  return testing::ReadFileBytes(std::string(QUILLBROOK_SOURCE_DIR) + "/" + path);
}

// From the heading's line up to the next heading of its kind.
std::string Section(const std::string& text, const std::string& heading, const std::string& next) {
  const size_t start = text.find(heading + "\n");
  if (start == std::string::npos) return "";
  const size_t end = text.find("\n" + next, start + heading.size());
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The man page gives each key, or each pair or group of keys, an item: the
// line after .TP names them in bold, "\-" for a hyphen, ", " between them.
std::set<std::string> ManPageNames() {
  std::istringstream lines(Section(SourceFile("man/quillbrook.1.in"), ".SH SYSOP KEYS", ".SH "));
  std::set<std::string> names;
  bool itemLine = false;
  for (std::string line; std::getline(lines, line);) {
    if (itemLine) {
      std::string keys = std::regex_replace(line, std::regex(R"(\\-)"), "-");
      keys = std::regex_replace(keys, std::regex(R"(^\.BR? |"[^"]*")"), " ");
      std::istringstream words(keys);
      for (std::string word; words >> word;) names.insert(word);
    }
    itemLine = line == ".TP";
  }
  return names;
}

// The README's list names the keys in its prose.
std::set<std::string> ReadmeNames() {
  const std::string section = Section(SourceFile("README.md"), "## Sysop keys", "## ");
  const std::regex key(R"(\b(F[0-9]+|PgUp|PgDn|Up|Down|Alt-[A-Z=]|Alt--))");
  std::set<std::string> names;
  for (std::sregex_iterator it(section.begin(), section.end(), key), end; it != end; ++it) {
    names.insert(it->str());
  }
  return names;
}

TEST(SysopKeys, TheManPageAndTheReadmeNameTheTablesKeysAndNoOther) {
  std::set<std::string> table;
  for (const SysopKey& key : SysopKeys()) table.insert(std::string(key.name));
  ASSERT_EQ(table.size(), SysopKeys().size()) << "two keys of the table have one name";
  EXPECT_EQ(ManPageNames(), table);
  EXPECT_EQ(ReadmeNames(), table);
}

}  // namespace
}  // namespace quillbrook
