/*
 * Runs NodeTitle over a table of statuses and column limits, checking the exact text and that its
 * length stays within the limit.
 */
#include "platform/monitor/node_title.h"

#include <gtest/gtest.h>

namespace quillbrook {
namespace {

TEST(NodeTitle, NamesNodeBoardHomeAndCallerAndFitsTheCallerIntoTheColumns) {
  monitor_wire::NodeStatus anna;
  anna.node = 1;
  anna.caller = "ANNA CALLER";
  anna.board = "Anna's Board";
  anna.home = "/srv/bbs/anna";
  monitor_wire::NodeStatus noBoard = anna;
  noBoard.board.clear();
  monitor_wire::NodeStatus hugeBoard = anna;
  // Too long for 30 columns whatever happens to the home, so the cut falls inside the board name:
  // 10 characters of "node 1 of ", then 20 B's.
  hugeBoard.board = std::string(90, 'B');
  struct Case {
    const char* name;
    monitor_wire::NodeStatus status;
    // The whole title takes 51 characters; at 46 the 13-character home must shrink to the 8 of
    // ".../anna". npos means no limit.
    size_t columns;
    std::string title;
  } cases[] = {
      {"whole", anna, std::string::npos, "node 1 of Anna's Board (/srv/bbs/anna): ANNA CALLER"},
      {"just fits", anna, 51, "node 1 of Anna's Board (/srv/bbs/anna): ANNA CALLER"},
      {"the home loses its start", anna, 46, "node 1 of Anna's Board (.../anna): ANNA CALLER"},
      {"no board", noBoard, std::string::npos, "node 1 (/srv/bbs/anna): ANNA CALLER"},
      {"past any home: cut at the end", hugeBoard, 30, "node 1 of " + std::string(20, 'B')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NodeTitle(c.status, c.columns), c.title);
    EXPECT_LE(NodeTitle(c.status, c.columns).size(), c.columns);
  }
}

}  // namespace
}  // namespace quillbrook
