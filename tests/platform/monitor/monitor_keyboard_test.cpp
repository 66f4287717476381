#include "platform/monitor/monitor_keyboard.h"

#include <gtest/gtest.h>

#include "platform/monitor/monitor_presenter.h"
#include "support/fake_keyboard.h"
#include "support/fake_node_monitor.h"
#include "support/fake_presenter.h"

namespace quillbrook {
namespace {

TEST(MonitorKeyboard, OneStreamOfBothKeyboardsWithExtendedKeysWhole) {
  testing::FakeNodeMonitor monitor;
  auto own = std::make_unique<testing::FakeKeyboard>();
  own->waitFd = 5;
  std::deque<uint8_t>& terminal = own->keys;
  MonitorKeyboard keyboard(std::move(own), monitor);
  // A wait wakes for the terminal, and for the monitor's socket once it listens.
  WaitSet alone;
  keyboard.AddToWait(alone);
  ASSERT_EQ(alone.count, 1u);
  EXPECT_EQ(alone.fds[0].fd, 5);
  monitor.pollFd = 9;
  WaitSet both;
  keyboard.AddToWait(both);
  ASSERT_EQ(both.count, 2u);
  EXPECT_EQ(both.fds[1].fd, 9);
  EXPECT_EQ(both.fds[1].events, POLLIN);

  terminal = {'t', 0, 0x3B};       // t, F1
  monitor.reads = {0, 0x48, 'm'};  // Up, m
  std::vector<uint8_t> reads;
  std::string sources;  // each read's: t for the terminal, m for the monitor
  auto read = [&] {
    reads.push_back(keyboard.ReadKey());
    sources += keyboard.LastReadSource() == KeySource::kMonitor ? 'm' : 't';
  };
  ASSERT_TRUE(keyboard.KeyWaiting());
  read();
  terminal.push_back('u');  // arrives after the monitor's keys were found
  while (keyboard.KeyWaiting()) read();
  EXPECT_EQ(reads, (std::vector<uint8_t>{'t', 0, 0x3B, 0, 0x48, 'm', 'u'}));
  EXPECT_EQ(sources, "tttmmmt");

  terminal = {'x'};
  monitor.reads = {'y'};
  ASSERT_TRUE(keyboard.KeyWaiting());
  keyboard.Flush();
  EXPECT_FALSE(keyboard.KeyWaiting());
  EXPECT_TRUE(terminal.empty());
  EXPECT_TRUE(monitor.reads.empty());
}

TEST(MonitorPresenter, TheDoorsOwnPresenterSeesEveryCallUnchanged) {
  testing::FakeNodeMonitor monitor;
  auto own = std::make_unique<testing::FakePresenter>();
  testing::FakePresenter& recorded = *own;
  MonitorPresenter presenter(std::move(own), monitor);
  SilentSpeaker speaker;
  TextScreen screen(speaker);
  presenter.Teletype("a");
  presenter.Show(screen);
  screen.WriteByte('b');
  presenter.Ring(screen);
  presenter.Pause(150);
  presenter.Restore(screen);
  presenter.Resume(screen);
  EXPECT_EQ(recorded.calls, "tty:a show ring pause:150 restore resume ");
  // The monitors see each state the door's terminal is brought to, and the bell.
  EXPECT_EQ(monitor.shownChanges, (std::vector<uint64_t>{0, 1, 1}));
  EXPECT_EQ(monitor.rings, 1);
}

}  // namespace
}  // namespace quillbrook
