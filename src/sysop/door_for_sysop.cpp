/*
 * Carries the sysop console's requests to the running door and hands back what the console shows.
 * Facts and Board build fresh values on each call, while the setters write straight into the
 * door's record, so a change shows at the next Facts. Printing, key waits and transfers run
 * through the door's own routines, and the two endings do not return to the console.
 */
#include "sysop/door_for_sysop.h"

#include "call/more_prompt.h"
#include "call/node_watch.h"
#include "call/run_program.h"
#include "call/send_files.h"
#include "call/typed_file.h"
#include "door/ending.h"
#include "door/time_remaining.h"
#include "input/wait_key.h"
#include "output/door_printer.h"
#include "output/display_file.h"
#include "output/output_path.h"
#include "output/text_with_values.h"
#include "platform/monitor/node_title.h"
#include "platform/system/program_end.h"
#include "sysop/status_bar.h"

namespace quillbrook {

CallerFacts DoorForSysop::Facts() {
  CallerFacts facts;
  facts.caller = door_.caller;
  facts.node = door_.flags.nodeNumber;
  facts.timeAllowed = door_.callTime.timeAllowed;
  facts.minutesLeft = TimeRemaining(door_.callTime, door_.platform.clock.Now());
  // One column of the bar's row is its margin.
  if (door_.platform.monitor.AttachedCount() > 0) {
    // Filled only while a monitor is attached; left empty, it makes the first page show name,
    // location and node.
    facts.watchedAs = NodeTitle(NodeStatusOf(door_), kBarWidth - 1);
  }
  return facts;
}

StatusBarColours DoorForSysop::Colours() { return door_.statusBarColours; }

BoardTexts DoorForSysop::Board() {
  const quillbrook::Board& fromBbs = door_.board;
  BoardTexts board{fromBbs.name, fromBbs.displayFilePath, "", ""};
  // The chat colours are ANSI sequences: a caller without ANSI gets none.
  if (door_.flags.ansiOn) {
    board.chatSysopColour = fromBbs.colours.chatSysop;
    board.chatCallerColour = fromBbs.colours.chatCaller;
  }
  return board;
}

void DoorForSysop::SetSecurityLevel(uint16_t level) { door_.caller.securityLevel = level; }
void DoorForSysop::SetKillUser(bool on) { door_.caller.killUser = on ? 1 : 0; }
void DoorForSysop::SetVipFlag(bool on) { door_.caller.vip = on ? 1 : 0; }

void DoorForSysop::Print(std::string_view text) { PrintText(PrinterOf(door_), text); }
void DoorForSysop::PrintValue(std::string_view value) { PrintText(PrinterOf(door_), TextWithValues().AddValue(value)); }

bool DoorForSysop::ShowDisplayFile(std::string_view name, Paging paging) {
  // The qualified name is needed: inside the class, plain ShowDisplayFile would find this
  // two-argument member.
  return paging == Paging::kWithMore ? ShowDisplayFileWithMore(door_, name) : quillbrook::ShowDisplayFile(door_, name);
}

TypedFile DoorForSysop::TypeFile(std::string_view name) { return TypeFileToCaller(door_, name); }

WaitedKey DoorForSysop::WaitKey() {
  uint8_t code = quillbrook::WaitKey(door_);
  bool fromCaller = door_.flags.keyFromRemote;
  // Only a local key may count as extended. A caller's byte 174 has the code of Alt-C, and must
  // reach the chat as a character instead of ending it.
  return {code, fromCaller, !fromCaller && door_.localKey.extended};
}

std::string DoorForSysop::SendFile(std::string_view hostPath, const TransferShown& shown) {
  TransferResult result = SendFilesToCaller(door_, transfer_, {std::string(hostPath)},
                                            [&](const TransferProgress& progress) {
                                              // The callback may be empty. It runs before the
                                              // flush, so the bar it has just redrawn goes out at
                                              // once.
                                              if (shown) shown(progress);
                                              // The sysop sees the bar move while the door relays.
                                              door_.platform.local.Flush();
                                            });
  return TransferResultText(result);
}

bool DoorForSysop::LocalTerminalIsCallersLine() {
  // With no port open, the constructor's finding alone decides.
  return terminalIsCallersLine_ || (door_.port && door_.port->SharesStandardIo());
}

void DoorForSysop::RunShell() { RunProgram(door_, ""); }

void DoorForSysop::FlushAllPending() { quillbrook::FlushAllPending(LocalKeysOf(door_), CallerLine(door_)); }

void DoorForSysop::HangUpAndEnd() { EndCall(EndingOf(door_), CallEnding::kHangUp); }

void DoorForSysop::EndDoor(int exitCode) {
  // The reason is recorded before the throw, as the exception carries only the exit code.
  DecideReason(door_.outcome, "thrown out by the sysop");
  throw ProgramEnd(exitCode);
}

}  // namespace quillbrook
