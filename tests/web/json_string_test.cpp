// Text from a door as JSON for the page and the sysop's scripts: made safe,
// then quoted; and the listing as JSON.
#include "web/json_string.h"

#include <gtest/gtest.h>

#include "platform/screen/cp437.h"
#include "platform/system/outside_text.h"
#include "web/node_json.h"

namespace quillbrook {
namespace {

// Runs raw byte strings through the clean-up and quoting steps and compares the exact JSON text
// that comes out, then does the same for a whole node listing. Table rows choose how their bytes
// are decoded; the listing is built from hand-filled statuses, so key order and escapes are pinned
// to the character.
TEST(JsonString, IsUtf8WithoutControlsAndQuotedAsData) {
  struct Case {
    const char* what;
    std::string text;
    bool cp437;
    std::string json;
  } cases[] = {
      {"plain", "ADA BYRON", true, "\"ADA BYRON\""},
      {"CP437 letters", "Jos\x82 \x9A", true, "\"José Ü\""},
      {"CP437 box", "\xC9\xCD\xBB", true, "\"╔═╗\""},
      {"controls", "a\x1b[2Jb\r\n", true, "\"a␛[2Jb␍␊\""},
      {"markup", "<script>x()</script>&", true, "\"\\u003cscript\\u003ex()\\u003c/script\\u003e\\u0026\""},
      {"quotes", "say \"hi\" \\o/", true, "\"say \\\"hi\\\" \\\\o/\""},
      {"a host path in UTF-8", "/srv/bbs-\xC3\xA9t\xC3\xA9", false, "\"/srv/bbs-été\""},
      {"a byte that is no UTF-8", "/srv/\xE9t", false, "\"/srv/\xEF\xBF\xBDt\""},
      {"a line separator", "a\xE2\x80\xA8" "b\xE2\x80\xA9", false, "\"a\\u2028b\\u2029\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string json;
    // The flag matters because the same bytes mean different things: C3 A9 is one é as UTF-8 but
    // two characters in CP437. A stray E9 on the UTF-8 path becomes U+FFFD, the bytes EF BF BD.
    AppendJsonString(json, c.cp437 ? SafeTextFrom8Bit(c.text, Cp437ToUtf8) : SafeText(c.text));
    EXPECT_EQ(json, c.json);
  }
}

TEST(NodeJson, GivesEachNodeAndTheOnesThatDoNotAnswer) {
  monitor_wire::NodeStatus ada{1, "ADA BYRON", 42, monitor_wire::Activity::kWaitingForKey, 75,
                               "Ada's \"Board\"", "/srv/ada", true, ""};
  monitor_wire::NodeStatus busy;
  busy.node = 3;
  busy.answered = false;
  // The copy carries answered = false over, so only the refusal text separates the two "why"
  // values.
  monitor_wire::NodeStatus refusing = busy;
  refusing.node = 4;
  refusing.refusal = "refused: node 4 serves its own user only";
  const time_t christmas = 1798241994;  // 2026-12-25 23:39:54 UTC
  // The status has lasted 75 seconds and the clock passed in is christmas + 75, so "since" must
  // come out as christmas itself.
  EXPECT_EQ(NodesJson({EntryOf(ada, christmas + 75), {busy, 0}, {refusing, 0}}),
            "[{\"node\":1,\"board\":\"Ada's \\\"Board\\\"\",\"home\":\"/srv/ada\",\"caller\":\"ADA BYRON\","
            "\"activity\":\"waiting for a key\",\"since\":\"2026-12-25T23:39:54Z\",\"minutes_left\":42},"
            "{\"node\":3,\"answering\":false,\"why\":\"busy, not answering\"},"
            "{\"node\":4,\"answering\":false,\"why\":\"refused: node 4 serves its own user only\"}]");
  EXPECT_EQ(NodesJson({}), "[]");
}

}  // namespace
}  // namespace quillbrook
