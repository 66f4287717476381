// tools/check_layers.sh on trees of its own: a test includes the test kit's
// helpers and no other test's files, whichever way it names them, and the
// kit includes no test's. The script runs from a copy in a scratch tree that
// holds only the files of the case.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/run_binary.h"
#include "support/scratch_directory.h"

namespace quillbrook {
namespace {

struct LayerCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // path in the tree, text
  std::string refused;  // the check's line for the include, or empty when it passes
};

TEST(LayerCheck, TestsShareHelpersThroughTheKitAlone) {
  const std::string helper = "#pragma once\n";
  const LayerCase cases[] = {
      {"a test includes the kit's helper",
       {{"tests/door/a_test.cpp", "#include \"support/helper.h\"\n"}, {"tests/support/helper.h", helper}},
       ""},
      {"a test includes a helper beside it",
       {{"tests/door/a_test.cpp", "#include \"a_helpers.h\"\n"}, {"tests/door/a_helpers.h", helper}},
       "tests/door/a_test.cpp -> tests/door/a_helpers.h: a test includes no other test's files"},
      {"a test reaches another folder's helper by a relative name",
       {{"tests/door/a_test.cpp", "#include \"../call/b_helpers.h\"\n"}, {"tests/call/b_helpers.h", helper}},
       "tests/door/a_test.cpp -> tests/call/b_helpers.h: a test includes no other test's files"},
      {"a test names another test's helper under tests",
       {{"tests/door/a_test.cpp", "#include <call/b_helpers.h>\n"}, {"tests/call/b_helpers.h", helper}},
       "tests/door/a_test.cpp -> tests/call/b_helpers.h: a test includes no other test's files"},
      {"the kit includes a test's helper",
       {{"tests/support/helper.h", "#include \"door/a_helpers.h\"\n"}, {"tests/door/a_helpers.h", helper}},
       "tests/support/helper.h -> tests/door/a_helpers.h: nothing includes a test's own files"},
  };
  for (const LayerCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchDirectory tree;
    for (const char* folder : {"src", "tools", "bench", "fuzz"}) std::filesystem::create_directories(tree / folder);
    std::filesystem::copy_file(QUILLBROOK_SOURCE_DIR "/tools/check_layers.sh", tree / "tools/check_layers.sh");
    for (const auto& [path, text] : c.files) tree.Write(path, text);
    testing::BinaryRun run = testing::RunShell("bash '" + tree / "tools/check_layers.sh" + "' 2>&1");
    if (c.refused.empty()) {
      EXPECT_EQ(run.exitCode, 0) << run.output;
      EXPECT_EQ(run.output, "");
    } else {
      EXPECT_EQ(run.exitCode, 1) << run.output;
      EXPECT_NE(run.output.find("check_layers: " + c.refused), std::string::npos) << run.output;
    }
  }
}

}  // namespace
}  // namespace quillbrook
