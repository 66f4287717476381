#include "output/output_path.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "door/carrier_watch.h"
#include "door/door.h"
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
void ExpandCodes(Door& door, std::string& line, const std::vector<bool>& valueMarks) {
  const OutputSwitches& sw = door.output;
  if (sw.macrosOn && line.find('@') != std::string::npos) {
    ExpandMacros(door, line, valueMarks);
  }
  if (sw.pipeCodesOn && line.find('|') != std::string::npos) {
    ExpandPipeCodes(line, door.flags.ansiOn, door.board.colours.theme);
  }
  if (sw.atCodesOn && line.find('@') != std::string::npos) {
    ExpandAtCodes(line, door.flags.ansiOn);
  }
}

// SendRemoteByte of every byte, as many at a time as the line takes; where
// it takes no more, the next byte goes through SendRemoteByte itself, which
// waits for room (or gives the byte up, or sees it dropped by a line whose
// caller is gone).
void SendRemoteText(Door& door, std::string_view text) {
  std::span<const uint8_t> rest(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  while (!rest.empty()) {
    rest = rest.subspan(door.port->SendText(rest));
    if (rest.empty()) return;
    SendRemoteByte(door, rest.front());
    rest = rest.subspan(1);
  }
}

// The end of every print sends the line's transmit buffer on, or leaves it
// for the next print of the same few milliseconds (SendPrinted).
void Emit(Door& door, std::span<char> line) {
  const std::string_view written = WriteLocal(door, line);
  if (!CallerLine(door) || door.output.lineHeld) return;
  door.carrierQuestion.printedSince += written.size();
  SendRemoteText(door, written);
  door.port->SendPrinted();
}

// Whether a pass may find anything to do in the text: without a "@" or a
// "|" none of them changes it.
bool MayHoldCodes(const OutputSwitches& sw, std::string_view text) {
  if (!sw.macrosOn && !sw.atCodesOn && !sw.pipeCodesOn) return false;
  return FindFirstOf<AnyOfBytes<'@', '|'>>(text) < text.size();
}

// A print of a counted string's worth of the text: with CR LF after it, or
// with nothing at all when the passes leave it empty.
void Print(Door& door, std::string_view text, const std::vector<bool>& valueMarks, bool lineEnd) {
  text = text.substr(0, kPrintTextLimit);
  PrintCarrierStep(CarrierWatchOf(door));
  if (!MayHoldCodes(door.output, text)) {
    // The line is the text as it is, and fits the work line with its CR LF.
    std::array<char, kPrintTextLimit + 2> work;
    std::memcpy(work.data(), text.data(), text.size());
    size_t length = text.size();
    if (lineEnd) {
      work[length++] = '\r';
      work[length++] = '\n';
    }
    Emit(door, std::span(work.data(), length));
    return;
  }
  std::string line(text);
  ExpandCodes(door, line, valueMarks);
  if (lineEnd) {
    line += "\r\n";
    CutToWorkLine(line);
  } else if (line.empty()) {
    return;
  }
  Emit(door, std::span(line.data(), line.size()));
}

const std::vector<bool> kWrittenText;

}  // namespace

void PrintLine(Door& door, std::string_view text) {
  if (text.empty()) {
    PrintNewLine(door);
    return;
  }
  Print(door, text, kWrittenText, true);
}

void PrintText(Door& door, std::string_view text) {
  if (text.empty()) return;
  Print(door, text, kWrittenText, false);
}

void PrintLine(Door& door, const TextWithValues& text) {
  if (text.Text().empty()) {
    PrintNewLine(door);
    return;
  }
  Print(door, text.Text(), text.ValueMarks(), true);
}

void PrintText(Door& door, const TextWithValues& text) {
  if (text.Text().empty()) return;
  Print(door, text.Text(), text.ValueMarks(), false);
}

void PrintNewLine(Door& door) { PrintText(door, "\r\n"); }

void ClearScreen(Door& door) { PrintText(door, "\x1b[2J"); }

void SetColour(Door& door, int foreground, int background) {
  if (!door.flags.ansiOn) return;
  bool pipeCodesWere = door.output.pipeCodesOn;
  door.output.pipeCodesOn = true;
  std::string codes(1, '|');
  codes += TwoDigitText(foreground);
  codes += '|';
  codes += TwoDigitText(40 + background);
  PrintText(door, codes);
  door.output.pipeCodesOn = pipeCodesWere;
}

std::string_view WriteLocal(Door& door, std::span<char> line) {
  size_t length = line.size();
  if (door.flags.quietLocal) {
    length = static_cast<size_t>(std::remove(line.begin(), line.end(), '\a') - line.begin());
  }
  const std::string_view kept(line.data(), length);
  door.platform.local.WriteText(kept);
  return kept;
}

void SendRemoteByte(Door& door, uint8_t byte) {
  SerialLine& port = *door.port;
  if (!port.CanSend() && !WaitForRoom(door)) {
    // The carrier is gone: the byte is given up, and the next print asks
    // the line again and ends the call.
    door.carrierQuestion.askedAtMs = ~uint64_t{0};
    return;
  }
  port.SendByte(byte);
}

}  // namespace quillbrook
