/*
 * Pins down where a node's monitor socket may live and which directories are refused for it. The
 * path is chosen from the environment and a user id, then PrepareMonitorDirectory creates or vets
 * it, answering with an empty string on success and otherwise a reason that names the directory.
 * CheckMonitorDirectory with DirectoryUser::kMonitor applies a looser ownership rule, and
 * DoorUserAllowed then decides whose doors count there. Some checks need another user's directory
 * and so run only as root.
 */
#include "platform/monitor/monitor_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_environment.h"
#include "support/scratch_directory.h"

namespace quillbrook {
namespace {

using testing::FakeEnvironment;
using testing::ScratchDirectory;

TEST(MonitorDirectory, ChosenByVariableThenRuntimeDirectoryThenTmp) {
  struct Case {
    std::string monitorDir, runtimeDir, expected;
  };
  const Case cases[] = {
      {"/srv/watch", "/run/user/7", "/srv/watch"},
      {"", "/run/user/7", "/run/user/7/quillbrook"},
      {"", "", "/tmp/quillbrook-7"},
  };
  for (const Case& c : cases) {
    testing::FakeEnvironment environment;
    // An empty field means the variable is left unset, not set to an empty value.
    if (!c.monitorDir.empty()) environment.values["QUILLBROOK_MONITOR_DIR"] = c.monitorDir;
    if (!c.runtimeDir.empty()) environment.values["XDG_RUNTIME_DIR"] = c.runtimeDir;
    // The user id is passed in, so the result does not depend on who runs the tests. It shows only
    // in the /tmp name, where users share one parent directory.
    EXPECT_EQ(MonitorDirectoryPath(environment, 7), c.expected);
  }
  EXPECT_EQ(NodeSocketPath("/srv/watch", 3), "/srv/watch/node3");
}

// A monitor without the variable also looks where a BBS run as a service
// keeps its nodes; with it, only there.
TEST(MonitorDirectory, AMonitorWatchesItsOwnDirectoryAndThenTheSharedOne) {
  testing::FakeEnvironment environment;
  environment.values["XDG_RUNTIME_DIR"] = "/run/user/7";
  EXPECT_EQ(MonitorDirectoriesToWatch(environment, 7),
            (std::vector<std::string>{"/run/user/7/quillbrook", kSharedMonitorDirectory}));
  environment.values["QUILLBROOK_MONITOR_DIR"] = kSharedMonitorDirectory;
  EXPECT_EQ(MonitorDirectoriesToWatch(environment, 7), std::vector<std::string>{kSharedMonitorDirectory});
  environment.values["QUILLBROOK_MONITOR_DIR"] = "/srv/watch";
  EXPECT_EQ(MonitorDirectoriesToWatch(environment, 7), std::vector<std::string>{"/srv/watch"});
}

TEST(MonitorDirectory, MadePrivateWhenMissing) {
  ScratchDirectory scratch;
  const std::string directory = scratch / "watch";
  // The umask belongs to the whole process, so it is tightened again right after the call.
  umask(0);  // a permissive umask must not open it
  EXPECT_EQ(PrepareMonitorDirectory(directory), "");
  umask(022);
  struct stat made {};
  ASSERT_EQ(stat(directory.c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0700u);
  EXPECT_EQ(PrepareMonitorDirectory(directory), "");  // and fine when it is there
}

TEST(MonitorDirectory, RefusesWhatOthersCouldReachOrReplace) {
  ScratchDirectory scratch;
  const std::string open = scratch.MakeDirectory("open");
  // Set with chmod because the umask does not cut its mode down, as it could when a directory is
  // made.
  chmod(open.c_str(), 0777);
  const std::string groupReadable = scratch.MakeDirectory("group");
  chmod(groupReadable.c_str(), 0750);
  // The link's target would pass on its own, so the refusal can only be about the link.
  const std::string real = scratch.MakeDirectory("real");
  chmod(real.c_str(), 0700);
  ASSERT_EQ(symlink(real.c_str(), (scratch / "link").c_str()), 0);
  const std::string file = scratch.Write("file", "x");
  struct Case {
    std::string directory, why;
  };
  // The last case shows that parents are not created: "missing" does not exist, so making "watch"
  // inside it fails.
  std::vector<Case> cases = {
      {open, "is open to group or others"},
      {groupReadable, "is open to group or others"},
      {scratch / "link", "is a symlink"},
      {file, "is not a directory"},
      {scratch / "missing/watch", "No such file or directory"},
  };
  std::string foreign;
  // Giving a directory away takes root. For other users foreign stays empty, which also ends the
  // test early below.
  if (geteuid() == 0) {
    foreign = scratch.MakeDirectory("foreign");
    chmod(foreign.c_str(), 0700);
    ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
    cases.push_back({foreign, "belongs to another user"});
  }
  for (const Case& c : cases) {
    const std::string why = PrepareMonitorDirectory(c.directory);
    EXPECT_NE(why.find(c.why), std::string::npos) << c.directory << ": " << why;
    // The message must name the directory as well, so the sysop knows which one to mend.
    EXPECT_NE(why.find(c.directory), std::string::npos) << why;
  }
  struct stat after {};
  ASSERT_EQ(stat(open.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 0777, 0777u);  // refused, not changed behind the sysop's back
  if (foreign.empty()) return;
  // Root's monitor takes another user's private directory, and there that
  // user's doors (and root's) alone; never one open to others.
  EXPECT_EQ(CheckMonitorDirectory(foreign, DirectoryUser::kMonitor), "");
  EXPECT_TRUE(DoorUserAllowed(65534, foreign));
  EXPECT_TRUE(DoorUserAllowed(0, foreign));
  EXPECT_FALSE(DoorUserAllowed(65533, foreign));
  // Opening it to the group brings the refusal back, even though its owner is unchanged.
  chmod(foreign.c_str(), 0750);
  EXPECT_NE(CheckMonitorDirectory(foreign, DirectoryUser::kMonitor).find("is open to group or others"), std::string::npos);
  EXPECT_NE(CheckMonitorDirectory(scratch / "link", DirectoryUser::kMonitor).find("is a symlink"), std::string::npos);
}

}  // namespace
}  // namespace quillbrook
