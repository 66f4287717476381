// The keys a page sends, read as the terminal monitor reads its terminal.
#include "web/page_keys.h"

#include <gtest/gtest.h>

namespace quillbrook {
namespace {

// Turns messages from a page into lists of keys and compares them whole, so order and splitting
// count too. An extended key is two bytes, zero and then the scan code; the zero is built by count
// because a string made from a literal would end at it.
std::string Extended(uint8_t scan) { return std::string(1, '\0') + static_cast<char>(scan); }

TEST(PageKeys, AreTheMonitorsKeysAndNoMore) {
  struct Case {
    const char* what;
    std::string message;
    std::vector<std::string> keys;
  } cases[] = {
      {"a letter", "x", {"x"}},
      {"Enter", "\r", {"\r"}},
      {"Backspace", "\x7f", {"\b"}},
      {"a lone Esc at the end", "\x1b", {"\x1b"}},
      {"Alt-J", "\x1bj", {Extended(36)}},
      {"F1", "\x1bOP", {Extended(59)}},
      {"F10", "\x1b[21~", {Extended(68)}},
      {"Alt-F1", "\x1b[1;3P", {Extended(104)}},
      {"Up", "\x1b[A", {Extended(72)}},
      {"Ctrl-Left", "\x1b[1;5D", {Extended(115)}},
      {"Shift-Tab", "\x1b[Z", {Extended(15)}},
      {"a typed CP437 letter", "\xC3\xA9", {"\x82"}},
      {"a letter CP437 does not have", "\xE2\x82\xAC", {}},
      {"several keys", "ab\x1bOQ", {"a", "b", Extended(60)}},
      {"Ctrl-], which detaches a terminal monitor", "\x1d", {}},
      {"a sequence cut off", "\x1b[1;", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty list means the input is swallowed: a lone Esc is a key, but "\x1b[1;" yields none.
    EXPECT_EQ(KeysFromPage(c.message), c.keys);
  }
}

}  // namespace
}  // namespace quillbrook
