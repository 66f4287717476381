#pragma once
// The system telnet client in a tmux pane, as a caller of a door served on
// a loopback port by one of the recipes. This part of the kit needs
// GoogleTest.
#include <gtest/gtest.h>

#include <string>

#include "support/loopback_port.h"
#include "support/tmux_pane.h"

namespace quillbrook::testing {

inline bool TelnetCallerAvailable() { return tmux_test::TmuxPane::Available() && !ProgramPath("telnet").empty(); }

// Calls with `telnet 127.0.0.1 PORT`: the report arrives up to its pause
// prompt, one key without Enter ends the call, and the client echoes
// nothing of it. A client left in line mode would show the key after the
// prompt and hold it back until Enter.
inline void CallWithTelnetAndPressOneKey(int port, const std::string& prompt) {
  tmux_test::TmuxPane pane;
  ASSERT_TRUE(pane.Start("telnet 127.0.0.1 " + std::to_string(port) + "; exec sleep 60"));
  ASSERT_TRUE(pane.WaitForText(prompt, 20000)) << pane.History();
  pane.SendKeys({"q"}, true);
  const std::string closed = "Connection closed by foreign host.";
  ASSERT_TRUE(pane.WaitForText(closed, 20000)) << pane.History();
  const std::string history = pane.History();
  EXPECT_NE(history.find(prompt + closed), std::string::npos) << history;
}

}  // namespace quillbrook::testing
