// Bytes per second through the local console's ANSI interpreter into the
// in-memory screen, for a generated 1 MB ANSI screen of text, colour
// sequences, cursor moves and clears; and the same bytes through libvterm
// into its screen, when it is there, for comparison.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "console/ansi_console.h"
#include "platform/screen/speaker.h"
#include "platform/screen/text_screen.h"

#ifdef QUILLBROOK_HAVE_VTERM
#include <vterm.h>
#endif

namespace {

using quillbrook::AnsiConsoleState;
using quillbrook::TextScreen;

constexpr size_t kScreenBytes = 1 << 20;
constexpr int kRounds = 7;

std::string GenerateAnsiScreen() {
  // The fixed seed makes repeated runs of one build generate the same bytes, so their figures can
  // be compared.
  std::mt19937 random(1995);
  auto upTo = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  std::string bytes;
  char sequence[32];
  // The size is tested only between pieces. The longest piece is a text run of 5 + 59 = 64
  // characters, so the result can pass kScreenBytes by up to 63 bytes; callers use bytes.size().
  while (bytes.size() < kScreenBytes) {
    switch (upTo(10)) {
      case 0:
        std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", 1 + upTo(25), 1 + upTo(80));
        bytes += sequence;
        break;
      case 1:
      case 2:
        std::snprintf(sequence, sizeof sequence, "\x1b[%d;3%d;4%dm", upTo(2), upTo(8), upTo(8));
        bytes += sequence;
        break;
      case 3: bytes += upTo(20) == 0 ? "\x1b[2J" : "\x1b[K"; break;
      // The second choice saves the cursor, moves it down two rows and restores it, so it ends
      // where it began.
      case 4: bytes += upTo(2) == 0 ? "\x1b[3A\x1b[5C" : "\x1b[s\x1b[2B\x1b[u"; break;
      case 5: bytes += "\r\n"; break;
      default:
        // Text, with the box and shade characters of ANSI art.
        for (int length = 5 + upTo(60); length > 0; --length) {
          // One character in four is 0xB0 to 0xDF (0xB0 + 47); the others are small letters.
          bytes.push_back(upTo(4) == 0 ? static_cast<char>(0xB0 + upTo(48))
                                       : static_cast<char>('a' + upTo(26)));
        }
        break;
    }
  }
  return bytes;
}

// Each call of run must consume all of bytes, since the rate divides the full size by that round's
// time. The fastest round counts, as it was the least disturbed by other work.
template <typename Run>
double BestBytesPerSecond(const std::string& bytes, Run run) {
  double best = 0;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::max(best, static_cast<double>(bytes.size()) / seconds);
  }
  return best;
}

// Screen and interpreter state carry over between rounds, so a later round starts with the cursor
// and colours the last one left.
double OurBytesPerSecond(const std::string& bytes, unsigned& checksum) {
  quillbrook::SilentSpeaker speaker;
  TextScreen screen(speaker);
  AnsiConsoleState state;
  return BestBytesPerSecond(bytes, [&] {
    for (char c : bytes) quillbrook::ConsoleWriteChar(state, screen, static_cast<uint8_t>(c));
    // Reading a cell into the checksum that main prints keeps the work's result in use.
    checksum += screen.At(screen.CursorColumn(), screen.CursorRow()).character;
  });
}

#ifdef QUILLBROOK_HAVE_VTERM
double VtermBytesPerSecond(const std::string& bytes, unsigned& checksum) {
  // Rows come before columns here; 25 by 80 matches the range of the generated cursor positions.
  VTerm* terminal = vterm_new(25, 80);
  vterm_set_utf8(terminal, 0);  // bytes as they are, like the PC's code page
  VTermScreen* screen = vterm_obtain_screen(terminal);
  vterm_screen_reset(screen, 1);
  constexpr size_t kChunk = 4096;
  const double rate = BestBytesPerSecond(bytes, [&] {
    for (size_t offset = 0; offset < bytes.size(); offset += kChunk) {
      vterm_input_write(terminal, bytes.data() + offset, std::min(kChunk, bytes.size() - offset));
    }
    VTermScreenCell cell;
    vterm_screen_get_cell(screen, VTermPos{0, 0}, &cell);
    checksum += cell.chars[0];
  });
  // This frees the screen too, which belongs to the terminal.
  vterm_free(terminal);
  return rate;
}
#endif

}  // namespace

int main() {
  const std::string bytes = GenerateAnsiScreen();
  unsigned checksum = 0;
  const double ours = OurBytesPerSecond(bytes, checksum);
  // MB here means 10^6 bytes: 1,048,576 bytes in 10 ms print as 104.9 MB/s.
  std::printf("ConsoleWriteChar: %zu bytes of ANSI screen, best of %d: %.1f MB/s\n", bytes.size(),
              kRounds, ours / 1e6);
#ifdef QUILLBROOK_HAVE_VTERM
  const double vterm = VtermBytesPerSecond(bytes, checksum);
  std::printf("libvterm screen:  the same bytes, fed in 4 KB writes: %.1f MB/s\n", vterm / 1e6);
  // A ratio above 1 means ConsoleWriteChar was the faster.
  std::printf("ratio ConsoleWriteChar / libvterm: %.2f (%u)\n", ours / vterm, checksum);
#else
  std::printf("libvterm not found at build time: no comparison (%u)\n", checksum);
#endif
}
