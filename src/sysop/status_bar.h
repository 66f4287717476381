#pragma once
// The sysop's status bar: two rows of 80 cells, drawn from the caller's
// facts. Labels are in the bar's text colour, values in its highlight
// colour, all on its background.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "sysop/bar_page.h"
#include "sysop/sysop_door.h"

namespace quillbrook {

constexpr int kBarWidth = 80;

struct BarCell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  bool operator==(const BarCell&) const = default;
};
using BarRow = std::array<BarCell, kBarWidth>;
using BarRows = std::array<BarRow, 2>;

// The background takes the PC's eight background colours (its low three
// bits), as a text-mode attribute has room for no more.
uint8_t BarAttribute(uint8_t colour, uint8_t background);

BarRows RenderStatusPage(BarPage page, const CallerFacts& facts, const StatusBarColours& colours);

// A question on the first row, the answer typed so far on the second.
BarRows RenderPrompt(std::string_view prompt, std::string_view answer, const StatusBarColours& colours);

// The page with a notice in place of its second row.
BarRows RenderNotice(BarRows rows, std::string_view notice, const StatusBarColours& colours);
// A notice to be read whole (one that names a long path): one too long for
// the second row takes both, broken at the last blank that fits the first.
BarRows RenderWholeNotice(BarRows rows, std::string_view notice, const StatusBarColours& colours);

// A row's characters, for tests and messages.
std::string RowText(const BarRow& row);

}  // namespace quillbrook
