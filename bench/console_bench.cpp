// Bytes per second through the local console's ANSI interpreter into the
// in-memory screen, for a generated 1 MB ANSI screen of text, colour
// sequences, cursor moves and clears: a byte at a time (ConsoleWriteChar),
// and through the door's text path (the local console's WriteText, a
// print's line at a time: up to its CR LF, at most 257 bytes); and the
// same bytes through libvterm into its screen, when it is there, for
// comparison. Each figure is the best of its rounds.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/ansi_console.h"
#include "console/screen_console.h"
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

double OurBytesPerSecond(const std::string& bytes, unsigned& checksum) {
  quillbrook::SilentSpeaker speaker;
  TextScreen screen(speaker);
  AnsiConsoleState state;
  return BestBytesPerSecond(bytes, [&] {
    for (char c : bytes) quillbrook::ConsoleWriteChar(state, screen, static_cast<uint8_t>(c));
    checksum += screen.At(screen.CursorColumn(), screen.CursorRow()).character;
  });
}

// The bytes cut as prints would hand them to the local console.
std::vector<std::string_view> PrintedLines(const std::string& bytes) {
  constexpr size_t kLongestLine = 257;  // a counted string and its CR LF
  std::vector<std::string_view> lines;
  std::string_view rest(bytes);
  while (!rest.empty()) {
    size_t end = std::min(rest.find("\r\n"), kLongestLine);
    end = end == std::string_view::npos ? rest.size() : std::min(end + 2, rest.size());
    lines.push_back(rest.substr(0, end));
    rest.remove_prefix(end);
  }
  return lines;
}

double TextPathBytesPerSecond(const std::string& bytes, unsigned& checksum) {
  const std::vector<std::string_view> lines = PrintedLines(bytes);
  quillbrook::ScreenConsole console(std::make_unique<quillbrook::HiddenPresenter>());
  return BestBytesPerSecond(bytes, [&] {
    for (std::string_view line : lines) console.WriteText(line);
    checksum += console.Screen().At(console.CursorColumn(), console.CursorRow()).character;
  });
}

#ifdef QUILLBROOK_HAVE_VTERM
double VtermBytesPerSecond(const std::string& bytes, unsigned& checksum) {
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
  vterm_free(terminal);
  return rate;
}
#endif

}  // namespace

int main() {
  const std::string bytes = GenerateAnsiScreen();
  unsigned checksum = 0;
  const double ours = OurBytesPerSecond(bytes, checksum);
  std::printf("ConsoleWriteChar: %zu bytes of ANSI screen, best of %d: %.1f MB/s\n", bytes.size(),
              kRounds, ours / 1e6);
  const double textPath = TextPathBytesPerSecond(bytes, checksum);
  std::printf("the text path:    the same bytes, a printed line at a time: %.1f MB/s\n", textPath / 1e6);
#ifdef QUILLBROOK_HAVE_VTERM
  const double vterm = VtermBytesPerSecond(bytes, checksum);
  std::printf("libvterm screen:  the same bytes, fed in 4 KB writes: %.1f MB/s\n", vterm / 1e6);
  std::printf("ratio ConsoleWriteChar / libvterm: %.2f\n", ours / vterm);
  std::printf("ratio text path / libvterm: %.2f (%u)\n", textPath / vterm, checksum);
#else
  std::printf("libvterm not found at build time: no comparison (%u)\n", checksum);
#endif
}
