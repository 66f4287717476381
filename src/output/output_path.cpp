#include "output/output_path.h"

#include <algorithm>
#include <array>

#include "door/carrier_watch.h"
#include "door/door.h"
#include "output/colour_codes.h"
#include "output/formatting.h"
#include "output/macros.h"
#include "output/output_wait.h"

namespace quillbrook {

namespace {

// A print takes a counted string: at most 255 characters.
constexpr size_t kPrintTextLimit = 255;

void ExpandCodes(Door& door, std::string& line, std::vector<bool> valueMarks) {
  const OutputSwitches& sw = door.output;
  if (sw.macrosOn && line.find('@') != std::string::npos) {
    ExpandMacros(door, line, std::move(valueMarks));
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
// for the next print of the same millisecond (SendPrinted).
void Emit(Door& door, std::string& line) {
  WriteLocal(door, line);
  if (!CallerLine(door) || door.output.lineHeld) return;
  SendRemoteText(door, line);
  door.port->SendPrinted();
}

}  // namespace

void PrintLine(Door& door, std::string_view text) { PrintLine(door, TextWithValues(text)); }

void PrintText(Door& door, std::string_view text) { PrintText(door, TextWithValues(text)); }

void PrintLine(Door& door, const TextWithValues& text) {
  if (text.Text().empty()) {
    PrintNewLine(door);
    return;
  }
  std::string line = text.Text().substr(0, kPrintTextLimit);
  PrintCarrierStep(door);
  ExpandCodes(door, line, text.ValueMarks());
  line += "\r\n";
  CutToWorkLine(line);
  Emit(door, line);
}

void PrintText(Door& door, const TextWithValues& text) {
  if (text.Text().empty()) return;
  std::string line = text.Text().substr(0, kPrintTextLimit);
  PrintCarrierStep(door);
  ExpandCodes(door, line, text.ValueMarks());
  if (line.empty()) return;
  Emit(door, line);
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

void WriteLocal(Door& door, std::string& line) {
  if (door.flags.quietLocal) std::erase(line, '\a');
  door.platform.local.WriteText(line);
}

void SendRemoteByte(Door& door, uint8_t byte) {
  SerialLine& port = *door.port;
  if (!port.CanSend() && !WaitForRoom(door)) return;
  port.SendByte(byte);
}

}  // namespace quillbrook
