// The door as its node's monitors see it: named by its board and the host
// path of its home, its status bar brought up to date when a monitor comes
// or goes, and why it runs unwatched told where it stays readable.
#include "call/node_watch.h"

#include <gtest/gtest.h>

#include "door/door.h"
#include "support/door_fixture.h"
#include "support/fake_node_monitor.h"

namespace quillbrook {
namespace {

struct WatchedDoor {
  testing::DoorFixture f;
  testing::FakeNodeMonitor monitor;
  Door door{Platform{f.files, f.clock, f.environment, f.console, f.keyboard, f.launcher, f.lines, f.sysop,
                     monitor, f.errors}};
};

TEST(NodeWatch, TheDoorIsNamedByItsBoardAndTheHostPathOfItsHome) {
  struct Case {
    const char* homeDirectory;
    std::string home;  // below the scratch home, or as it stands when it is missing
  } cases[] = {
      {"C:\\BBS\\", "/BBS"},
      {"C:\\", ""},
      {"C:\\NO SUCH\\PLACE\\", "C:\\NO SUCH\\PLACE\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.homeDirectory);
    WatchedDoor watched;
    watched.f.home.MakeDirectory("BBS");
    watched.door.flags.homeDirectory = c.homeDirectory;
    watched.door.flags.nodeNumber = 3;
    watched.door.flags.configRead = true;
    watched.door.board.name = "Brambly Hedge BBS";
    OfferNodeToMonitors(watched.door);
    EXPECT_EQ(watched.monitor.listenedNode, 3);
    ASSERT_TRUE(watched.monitor.status);
    const monitor_wire::NodeStatus status = watched.monitor.status();
    const std::string expected = c.home.empty() || c.home[0] == '/' ? watched.f.home.path() + c.home : c.home;
    EXPECT_EQ(status.home, expected);
    EXPECT_EQ(status.board, "Brambly Hedge BBS");
  }
}

// Why the node runs unwatched goes to standard error, and where the sysop
// can still read it once the first screen has cleared the local screen: on
// the status bar, or without a bar on the local screen (a transcript).
TEST(NodeWatch, AnUnwatchedNodeSaysSoWhereItStaysReadable) {
  for (bool bar : {true, false}) {
    SCOPED_TRACE(bar ? "a status bar" : "no bar");
    WatchedDoor watched;
    watched.f.sysop.showsNotices = bar;
    watched.monitor.listenAnswer = "No node monitor: why";
    OfferNodeToMonitors(watched.door);
    EXPECT_EQ(watched.f.errors.lines, std::vector<std::string>{"quillbrook: No node monitor: why"});
    EXPECT_EQ(watched.f.sysop.notices, std::vector<std::string>{"No node monitor: why"});
    EXPECT_EQ(watched.f.console.plain, bar ? "" : "No node monitor: why\r\n");
    EXPECT_EQ(watched.f.console.flushes, bar ? 0 : 1);
  }
}

TEST(NodeWatch, AMonitorComingOrGoingRefreshesTheBar) {
  WatchedDoor watched;
  OfferNodeToMonitors(watched.door);
  EXPECT_TRUE(watched.f.errors.lines.empty());
  ASSERT_TRUE(watched.monitor.watchers);
  const int refreshes = watched.f.sysop.refreshes;
  watched.monitor.watchers();
  EXPECT_EQ(watched.f.sysop.refreshes, refreshes + 1);
}

}  // namespace
}  // namespace quillbrook
