#include "output/output_path.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "door/carrier_watch.h"
#include "output/colour_codes.h"
#include "output/formatting.h"
#include "output/macros.h"
#include "output/output_wait.h"
#include "platform/system/byte_scan.h"

namespace quillbrook {

namespace {

// A print takes a counted string: at most 255 characters.
constexpr size_t kPrintTextLimit = 255;

// valueMarks: one per character of the line where values are in it; none
// for a text as written.
void ExpandCodes(const Printer& print, std::string& line, const std::vector<bool>& valueMarks) {
  const OutputSwitches& sw = print.output;
  if (sw.macrosOn && line.find('@') != std::string::npos) {
    ExpandMacros(print.macros, line, valueMarks);
  }
  if (sw.pipeCodesOn && line.find('|') != std::string::npos) {
    ExpandPipeCodes(line, print.Flags().ansiOn, print.macros.board.colours.theme);
  }
  if (sw.atCodesOn && line.find('@') != std::string::npos) {
    ExpandAtCodes(line, print.Flags().ansiOn);
  }
}

// SendRemoteByte of every byte, as many at a time as the line takes; where
// it takes no more, the next byte goes through SendRemoteByte itself, which
// waits for room (or gives the byte up, or sees it dropped by a line whose
// caller is gone).
void SendRemoteText(const Printer& print, std::string_view text) {
  std::span<const uint8_t> rest(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  while (!rest.empty()) {
    rest = rest.subspan(print.watch.port->SendText(rest));
    if (rest.empty()) return;
    SendRemoteByte(print, rest.front());
    rest = rest.subspan(1);
  }
}

// The end of every print sends the line's transmit buffer on, or leaves it
// for the next print of the same few milliseconds (SendPrinted).
void Emit(const Printer& print, std::span<char> line) {
  const std::string_view written = WriteLocal(print, line);
  if (!print.CallerLine() || print.output.lineHeld) return;
  print.watch.question.printedSince += written.size();
  SendRemoteText(print, written);
  print.watch.port->SendPrinted();
}

// Whether a pass may find anything to do in the text: without a "@" or a
// "|" none of them changes it.
bool MayHoldCodes(const OutputSwitches& sw, std::string_view text) {
  if (!sw.macrosOn && !sw.atCodesOn && !sw.pipeCodesOn) return false;
  return FindFirstOf<AnyOfBytes<'@', '|'>>(text) < text.size();
}

// A print of a counted string's worth of the text: with CR LF after it, or
// with nothing at all when the passes leave it empty.
// Whether a print ends the line with CR LF.
enum class LineEnd : uint8_t { kNone, kCrLf };

void Print(const Printer& print, std::string_view text, const std::vector<bool>& valueMarks, LineEnd end) {
  text = text.substr(0, kPrintTextLimit);
  PrintCarrierStep(print.watch);
  if (!MayHoldCodes(print.output, text)) {
    // The line is the text as it is, and fits the work line with its CR LF.
    std::array<char, kPrintTextLimit + 2> work;
    std::memcpy(work.data(), text.data(), text.size());
    size_t length = text.size();
    if (end == LineEnd::kCrLf) {
      work[length++] = '\r';
      work[length++] = '\n';
    }
    Emit(print, std::span(work.data(), length));
    return;
  }
  std::string line(text);
  ExpandCodes(print, line, valueMarks);
  if (end == LineEnd::kCrLf) {
    line += "\r\n";
    CutToWorkLine(line);
  } else if (line.empty()) {
    return;
  }
  Emit(print, std::span(line.data(), line.size()));
}

const std::vector<bool> kWrittenText;

}  // namespace

void PrintLine(const Printer& print, std::string_view text) {
  if (text.empty()) {
    PrintNewLine(print);
    return;
  }
  Print(print, text, kWrittenText, LineEnd::kCrLf);
}

void PrintText(const Printer& print, std::string_view text) {
  if (text.empty()) return;
  Print(print, text, kWrittenText, LineEnd::kNone);
}

void PrintLine(const Printer& print, const TextWithValues& text) {
  if (text.Text().empty()) {
    PrintNewLine(print);
    return;
  }
  Print(print, text.Text(), text.ValueMarks(), LineEnd::kCrLf);
}

void PrintText(const Printer& print, const TextWithValues& text) {
  if (text.Text().empty()) return;
  Print(print, text.Text(), text.ValueMarks(), LineEnd::kNone);
}

void PrintNewLine(const Printer& print) { PrintText(print, "\r\n"); }

void ClearScreen(const Printer& print) { PrintText(print, "\x1b[2J"); }

void SetColour(const Printer& print, int foreground, int background) {
  if (!print.Flags().ansiOn) return;
  bool pipeCodesWere = print.output.pipeCodesOn;
  print.output.pipeCodesOn = true;
  std::string codes(1, '|');
  codes += TwoDigitText(foreground);
  codes += '|';
  codes += TwoDigitText(40 + background);
  PrintText(print, codes);
  print.output.pipeCodesOn = pipeCodesWere;
}

std::string_view WriteLocal(const Printer& print, std::span<char> line) {
  size_t length = line.size();
  if (print.Flags().quietLocal) {
    length = static_cast<size_t>(std::remove(line.begin(), line.end(), '\a') - line.begin());
  }
  const std::string_view kept(line.data(), length);
  print.local.WriteText(kept);
  return kept;
}

void SendRemoteByte(const Printer& print, uint8_t byte) {
  SerialLine& port = *print.watch.port;
  if (!port.CanSend() && !WaitForRoom(print)) {
    // The carrier is gone: the byte is given up, and the next print asks
    // the line again and ends the call.
    print.watch.question.askedAtMs = ~uint64_t{0};
    return;
  }
  port.SendByte(byte);
}

}  // namespace quillbrook
