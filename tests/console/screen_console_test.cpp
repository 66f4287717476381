#include "console/screen_console.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillbrook {
namespace {

// A console that starts in a small font goes back to 25 rows with the
// colour text mode.
TEST(ScreenConsole, SmallFontRowsBackWithAModeSwitch) {
  ScreenConsole console(std::make_unique<HiddenPresenter>(), 43);
  EXPECT_EQ(console.Screen().Rows(), 43);
  console.SetVideoMode(3);
  EXPECT_EQ(console.Screen().Rows(), 25);
}

}  // namespace
}  // namespace quillbrook
