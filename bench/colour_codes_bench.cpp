// Times both colour passes on full WorkLines dense with codes, the worst case
// for a pass that would erase and insert in place.
#include <chrono>
#include <cstdio>
#include <string>

#include "output/colour_codes.h"

int main() {
  using namespace quillbrook;
  const std::array<std::string, 4> theme = {"\x1b[0;36m", "\x1b[1;33m", "\x1b[0;32m", "\x1b[0;35m"};
  std::string atLine, pipeLine;
  while (atLine.size() + 4 <= kWorkLineLimit) atLine += "@X1E";
  while (pipeLine.size() + 3 <= kWorkLineLimit) pipeLine += "|07";
  constexpr int kRounds = 100000;
  size_t sink = 0;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    std::string at = atLine, pipe = pipeLine, off = atLine;
    ExpandAtCodes(at, true);
    ExpandPipeCodes(pipe, true, theme);
    ExpandAtCodes(off, false);
    sink += at.size() + pipe.size() + off.size() + VisibleLength(atLine);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d rounds of three 1024-character passes and a VisibleLength: %.3f s, %.2f us per round (%zu)\n",
              kRounds, seconds, seconds * 1e6 / kRounds, sink);
}
