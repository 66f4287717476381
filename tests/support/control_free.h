#pragma once
// The check that a sink let no control through: what a terminal or a log
// would act on instead of show.
#include <string>
#include <string_view>

namespace quillbrook::testing {

// Empty when `text` is well-formed UTF-8 holding no C0 control (but those in
// `allowed`, such as the line ends of a whole output), no DEL and no C1
// control; else where and what the first offender is.
std::string ControlsIn(std::string_view text, std::string_view allowed = "");

}  // namespace quillbrook::testing
