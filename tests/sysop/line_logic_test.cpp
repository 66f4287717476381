// The chat's and the name editor's handling of single keys.
#include <gtest/gtest.h>

#include "sysop/chat_line.h"
#include "sysop/line_editor.h"

namespace quillbrook {
namespace {

TEST(ChatEcho, KeysAndWhatBothSidesSee) {
  struct Case {
    uint8_t key;
    int column;
    const char* shown;
  } cases[] = {
      {'a', 1, "a"},          {'a', 79, "a"},       {'a', 80, "\r\na"},  // the window's edge
      {13, 40, "\r\n"},       {8, 5, "\b \b"},      {127, 5, "\b \b"},
      {8, 1, ""},             {10, 5, ""},          {7, 5, ""},
      {27, 5, ""},            {0x82, 5, "\x82"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChatEcho(c.key, c.column, 80), c.shown) << int(c.key) << " at " << c.column;
  }
  EXPECT_EQ(ChatEcho('x', 40, 40), "\r\nx");
}

// Keys as a keyboard reads them: 0 and a code is an extended key.
TEST(LineEditor, TypesRubsOutAndEnds) {
  using namespace std::string_literals;
  struct Case {
    std::string keys;
    EditState state;
    std::string text;
  } cases[] = {
      {"NEWS\r", EditState::kTaken, "NEWS"},
      {"NEWX\bS\r", EditState::kTaken, "NEWS"},
      {"\b\bA\x7f" "B\r", EditState::kTaken, "B"},
      {"NEWS\x1b", EditState::kCancelled, "NEWS"},
      {"abcdefgh", EditState::kEditing, "abcdef"},  // cut at the field
      {"a\x01\0\xc8" "b\0\x1b\0\r"s, EditState::kEditing, "ab"},  // control and extended keys
      {"Caf\x82\xc8\xff"s, EditState::kEditing, "Caf\x82\xc8\xff"},   // typed CP437 letters
  };
  for (const Case& c : cases) {
    LineEditor editor(6);
    EditState state = EditState::kEditing;
    for (size_t i = 0; i < c.keys.size(); ++i) {
      const bool extended = c.keys[i] == '\0';
      if (extended) ++i;
      state = editor.Feed(static_cast<uint8_t>(c.keys[i]), extended);
    }
    EXPECT_EQ(state, c.state) << c.keys;
    EXPECT_EQ(editor.Text(), c.text) << c.keys;
  }
}

}  // namespace
}  // namespace quillbrook
