#pragma once
#include <cstdint>
#include <string_view>

namespace quillbrook {

// The class word and the text of a run-time error number.
std::string_view RunErrorClass(uint8_t number);
std::string_view RunErrorText(uint8_t number);

}  // namespace quillbrook
