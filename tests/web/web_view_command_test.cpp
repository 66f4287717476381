// quillbrook-monitor --web as the sysop starts it: its address line, a new
// token every start, the warning for an address that is not loopback, a
// wrong address refused, and its end on a signal.
#include <signal.h>

#include <gtest/gtest.h>

#include "support/run_binary.h"
#include "support/scratch_directory.h"
#include "support/web_monitor.h"

namespace quillbrook {
namespace {

// Two monitors run at once on the same watch directory, so the tokens compared below belong to two
// live processes, and one can be ended while the other still runs.
TEST(WebViewCommand, PrintsItsAddressWithAFreshTokenAndEndsOnASignal) {
  testing::ScratchDirectory scratch("quillbrook-web");
  const std::string watch = scratch / "watch";
  testing::WebMonitor first(watch), second(watch);
  ASSERT_TRUE(first.Started()) << first.process->output;
  ASSERT_TRUE(second.Started()) << second.process->output;
  // Compares the whole output, so an extra line or a missing newline fails as surely as a wrong
  // address.
  EXPECT_EQ(first.process->output, first.url + "\n");  // one line, and nothing on standard error
  EXPECT_EQ(first.url, first.origin + "/?token=" + first.token);
  // rfind from position 0 can match only at the start, which makes this a test of the prefix; the
  // port after the colon is left open.
  EXPECT_EQ(first.origin.rfind("http://127.0.0.1:", 0), 0u);
  EXPECT_NE(first.token, second.token);
  EXPECT_EQ(first.End(), 0);  // SIGTERM
  EXPECT_EQ(testing::HttpExchange(first.port, "GET / HTTP/1.1\r\n\r\n", 500), "");  // gone
  // A hangup must end the web view with the same exit code 0 that SIGTERM gave the first one.
  second.process->Signal(SIGHUP);
  EXPECT_EQ(second.process->Wait(10000), 0);
}

TEST(WebViewCommand, WarnsThatAnAddressOfTheNetworkIsReachableFromIt) {
  testing::ScratchDirectory scratch("quillbrook-web");
  testing::WebMonitor web(scratch / "watch", "0.0.0.0:0");
  ASSERT_TRUE(web.process->WaitForOutput("token=")) << web.process->output;
  // The text waited for closes the warning's line, newline included, so the two searches below
  // look at a finished warning.
  ASSERT_TRUE(web.process->WaitForOutput("(put a TLS proxy in front: man quillbrook-monitor)\n"));
  EXPECT_NE(web.process->output.find("quillbrook-monitor: warning: the web view on 0.0.0.0:"), std::string::npos)
      << web.process->output;
  EXPECT_NE(web.process->output.find("is reachable from the network"), std::string::npos);
  EXPECT_EQ(web.End(), 0);
}

TEST(WebViewCommand, RefusesAnAddressItCannotServe) {
  testing::ScratchDirectory scratch("quillbrook-web");
  // The arguments are pasted into a shell command as they stand: '' reaches the program as one
  // empty argument, 80 81 as two.
  struct Case {
    const char* arguments;
    const char* why;
  } cases[] = {
      {"--web 'bbs.example.org:80'",
       "--web bbs.example.org:80: \"bbs.example.org\" is no IP address (a name other than localhost is not looked "
       "up)"},
      {"--web 70000", "--web 70000: the port is a number from 0 to 65535, not \"70000\""},
      {"--web ''", "--web : the port is a number from 0 to 65535, not \"\""},
      {"--web", "--web wants one [ADDRESS:]PORT"},
      {"--web 80 81", "--web wants one [ADDRESS:]PORT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    // The order of the redirections matters: standard error first takes over the captured output,
    // then standard output alone goes to /dev/null. The other way round both would be thrown away.
    const testing::BinaryRun run = testing::RunShell("QUILLBROOK_MONITOR_DIR='" + scratch / "watch" + "' '" +
                                                     QUILLBROOK_MONITOR_BINARY "' " + c.arguments +
                                                     " 2>&1 >/dev/null");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.output, "quillbrook-monitor: " + std::string(c.why) +
                              " (quillbrook-monitor --help lists the options)\n");
  }
  // A port that another program holds.
  testing::WebMonitor holder(scratch / "watch");
  ASSERT_TRUE(holder.Started());
  // Here standard output is captured as well, so the exact comparison also fails if an address
  // line is printed before the port is refused. The exit code is 1, where a wrong argument gives
  // 2.
  const testing::BinaryRun taken = testing::RunShell("QUILLBROOK_MONITOR_DIR='" + scratch / "watch" + "' '" +
                                                     QUILLBROOK_MONITOR_BINARY "' --web " +
                                                     std::to_string(holder.port) + " 2>&1");
  EXPECT_EQ(taken.exitCode, 1);
  EXPECT_EQ(taken.output, "quillbrook-monitor: cannot listen on 127.0.0.1:" + std::to_string(holder.port) +
                              ": Address already in use\n");
}

}  // namespace
}  // namespace quillbrook
