#include "sysop/door_for_sysop.h"

#include "call/more_prompt.h"
#include "call/node_watch.h"
#include "call/run_program.h"
#include "call/send_files.h"
#include "call/typed_file.h"
#include "door/ending.h"
#include "door/time_remaining.h"
#include "input/wait_key.h"
#include "output/display_file.h"
#include "output/output_path.h"
#include "output/text_with_values.h"
#include "platform/monitor/node_title.h"
#include "platform/system/program_end.h"
#include "sysop/status_bar.h"

namespace quillbrook {

namespace {

void CallerPageFacts(const DropFileRecord& drop, CallerFacts& f) {
  namespace field = drop_field;
  f.userName = drop.Text(field::kUserName);
  f.userLocation = drop.Text(field::kUserLocation);
  f.baudRate = drop.Long(field::kBaudRate);
  f.securityLevel = drop.Word(field::kSecurityLevel);
  f.chat = drop.Byte(field::kChatFlag) != 0;
  f.vip = drop.Byte(field::kVipFlag) != 0;
  f.killUser = drop.Byte(field::kKillUser) != 0;
}

void HistoryFacts(const DropFileRecord& drop, CallerFacts& f) {
  namespace field = drop_field;
  f.calls = drop.Word(field::kTimesCalled);
  f.posted = drop.Word(field::kMessagesPosted);
  f.received = drop.Word(field::kMessagesReceived);
  f.lastTime = drop.Text(field::kLastTimeOn);
  f.lastDate = drop.Text(field::kLastDateOn);
  f.firstDate = drop.Text(field::kFirstDateOn);
  f.birthDate = drop.Text(field::kBirthDate);
  f.comment = drop.Text(field::kUserComment);
}

void TransferFacts(const DropFileRecord& drop, CallerFacts& f) {
  namespace field = drop_field;
  f.uploadCount = drop.Word(field::kUploadCount);
  f.downloadCount = drop.Word(field::kDownloadCount);
  f.uploadBytes = drop.Long(field::kUploadBytes);
  f.downloadBytes = drop.Long(field::kDownloadBytes);
  f.uploadWeek = drop.Long(field::kUploadWeek);
  f.downloadWeek = drop.Long(field::kDownloadWeek);
  f.uploadMonth = drop.Long(field::kUploadMonth);
  f.downloadMonth = drop.Long(field::kDownloadMonth);
  f.topUploadCps = drop.Word(field::kTopUploadCps);
  f.topDownloadCps = drop.Word(field::kTopDownloadCps);
  f.byteCredit = drop.Long(field::kByteCredit);
  f.fileCredit = drop.Word(field::kFileCredit);
  f.lockRate = drop.Long(field::kLockRate);
}

}  // namespace

CallerFacts DoorForSysop::Facts() {
  CallerFacts facts;
  CallerPageFacts(door_.drop, facts);
  HistoryFacts(door_.drop, facts);
  TransferFacts(door_.drop, facts);
  facts.node = door_.flags.nodeNumber;
  facts.timeAllowed = door_.callTime.timeAllowed;
  facts.minutesLeft = TimeRemaining(door_);
  // One column of the bar's row is its margin.
  if (door_.platform.monitor.AttachedCount() > 0) {
    facts.watchedAs = NodeTitle(NodeStatusOf(door_), kBarWidth - 1);
  }
  return facts;
}

StatusBarColours DoorForSysop::Colours() { return door_.statusBarColours; }

BoardTexts DoorForSysop::Board() {
  const SystemConfigRecord& config = door_.config;
  BoardTexts board{config.Text(config_field::kBoardName), config.Text(config_field::kDisplayFilePath), "", ""};
  // The chat colours are ANSI sequences: a caller without ANSI gets none.
  if (door_.flags.ansiOn) {
    board.chatSysopColour = config.Text(config_field::kChatSysopColour);
    board.chatCallerColour = config.Text(config_field::kChatCallerColour);
  }
  return board;
}

void DoorForSysop::SetSecurityLevel(uint16_t level) { door_.drop.SetWord(drop_field::kSecurityLevel, level); }
void DoorForSysop::SetKillUser(bool on) { door_.drop.SetByte(drop_field::kKillUser, on ? 1 : 0); }
void DoorForSysop::SetVipFlag(bool on) { door_.drop.SetByte(drop_field::kVipFlag, on ? 1 : 0); }

void DoorForSysop::Print(std::string_view text) { PrintText(door_, text); }
void DoorForSysop::PrintValue(std::string_view value) { PrintText(door_, TextWithValues().AddValue(value)); }

bool DoorForSysop::ShowDisplayFile(std::string_view name, bool withMore) {
  return withMore ? ShowDisplayFileWithMore(door_, name) : quillbrook::ShowDisplayFile(door_, name);
}

TypedFile DoorForSysop::TypeFile(std::string_view name) { return TypeFileToCaller(door_, name); }

WaitedKey DoorForSysop::WaitKey() {
  uint8_t code = quillbrook::WaitKey(door_);
  bool fromCaller = door_.flags.keyFromRemote;
  return {code, fromCaller, !fromCaller && door_.localKey.extended};
}

std::string DoorForSysop::SendFile(std::string_view hostPath, const TransferShown& shown) {
  TransferResult result = SendFilesToCaller(door_, transfer_, {std::string(hostPath)},
                                            [&](const TransferProgress& progress) {
                                              if (shown) shown(progress);
                                              // The sysop sees the bar move while the door relays.
                                              door_.platform.local.Flush();
                                            });
  return TransferResultText(result);
}

bool DoorForSysop::LocalTerminalIsCallersLine() { return door_.port && door_.port->SharesStandardIo(); }

void DoorForSysop::RunShell() { RunProgram(door_, ""); }

void DoorForSysop::FlushAllPending() { quillbrook::FlushAllPending(door_); }

void DoorForSysop::HangUpAndEnd() { EndCall(door_, CallEnding::kHangUp); }

void DoorForSysop::EndDoor(int exitCode) { throw ProgramEnd(exitCode); }

}  // namespace quillbrook
