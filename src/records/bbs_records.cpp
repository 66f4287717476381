/*
 * Turns the BBS's fixed-layout records into plain structs, and says in words why a file could not
 * be read. A loader builds the node's file name, checks that the file exists, reads one record
 * into a local copy and hands it over only when whole; the conversion functions then pick fields
 * out by offset and touch no file. From the loaders an empty string means success. The drop file's
 * loader stops at the record, while the board's goes on to convert even an empty one.
 */
#include "records/bbs_records.h"

#include "records/file_problem.h"
#include "records/share_mode.h"

namespace quillbrook {

namespace {

std::string PerNodeName(const std::string& home, uint8_t node, const char* stem) {
  return home + stem + static_cast<char>('0' + node);
}

// The whole record or nothing: a file shorter than a record is not read.
// Gives why the record was not read, for the sysop; empty when it was.
template <typename Record>
std::string LoadRecord(FileSystem& files, const Environment& environment, const std::string& name, Record& record) {
  const std::string place = NameAndHostPath(files, name);
  // Asked before the open, so that an absent file gets WhyNotFound's reason (a missing directory,
  // an unset drive) instead of a bare open error.
  if (!files.FileExists(name)) return place + ": " + WhyNotFound(files, environment, name);
  OpenResult opened = OpenTrying(files, name, ShareModeByte(OthersMay::kRead), kRecordFileAttempts);
  if (!opened.file) return place + ": " + WhyNotOpened(opened);
  // Filled apart from `record`, which stays as the caller had it on each failure. LoadBoard counts
  // on that: its empty record must still be empty when the default colours go in.
  Record loaded;
  size_t done = ReadUpTo(*opened.file, loaded.bytes.data(), Record::kSize).bytes;
  opened.file->Close();
  if (done < Record::kSize) {
    return place + ": " + std::to_string(done) + " bytes, shorter than one record of " +
           std::to_string(Record::kSize) + " bytes";
  }
  record = loaded;
  return "";
}

void ReadCallerTexts(const DropFileRecord& drop, Caller& c) {
  namespace field = drop_field;
  c.name = drop.Text(field::kUserName);
  c.location = drop.Text(field::kUserLocation);
  c.phoneNumber = drop.Text(field::kPhoneNumber);
  c.lastTimeOn = drop.Text(field::kLastTimeOn);
  c.lastDateOn = drop.Text(field::kLastDateOn);
  c.firstDateOn = drop.Text(field::kFirstDateOn);
  c.birthDate = drop.Text(field::kBirthDate);
  c.comment = drop.Text(field::kUserComment);
}

void ReadCallerCounts(const DropFileRecord& drop, Caller& c) {
  namespace field = drop_field;
  c.timesCalled = drop.Word(field::kTimesCalled);
  c.messagesPosted = drop.Word(field::kMessagesPosted);
  c.messagesReceived = drop.Word(field::kMessagesReceived);
  c.lastConference = drop.Word(field::kLastConference);
  c.activeConference = drop.Byte(field::kActiveConference);
  // The array has 201 places, so n runs from 0 to 200 and matches the conference number with no
  // shift; a byte other than 0 counts as joined.
  for (size_t n = 0; n < c.conferences.size(); ++n) c.conferences[n] = drop.Byte(field::kConferenceFlags + n) != 0;
  c.uploadCount = drop.Word(field::kUploadCount);
  c.downloadCount = drop.Word(field::kDownloadCount);
  c.uploadBytes = drop.Long(field::kUploadBytes);
  c.downloadBytes = drop.Long(field::kDownloadBytes);
  c.dailyDownloadBytes = drop.Long(field::kDailyDownloadBytes);
  c.uploadWeek = drop.Long(field::kUploadWeek);
  c.downloadWeek = drop.Long(field::kDownloadWeek);
  c.uploadMonth = drop.Long(field::kUploadMonth);
  c.downloadMonth = drop.Long(field::kDownloadMonth);
  c.topUploadCps = drop.Word(field::kTopUploadCps);
  c.topDownloadCps = drop.Word(field::kTopDownloadCps);
  c.byteCredit = drop.Long(field::kByteCredit);
  c.fileCredit = drop.Word(field::kFileCredit);
  c.ratio = drop.Word(field::kRatio);
  c.ratioType = drop.Word(field::kRatioType);
}

void ReadCallerSettings(const DropFileRecord& drop, Caller& c) {
  namespace field = drop_field;
  c.securityLevel = drop.Word(field::kSecurityLevel);
  c.timePerDay = drop.Word(field::kTimePerDay);
  c.pageLength = drop.Word(field::kPageLength);
  c.computerType = drop.Word(field::kComputerType);
  // Kill User and Vip keep the raw byte where the flags below become bools. The write-back
  // compares bytes: a stored 255 turned into 1 would look like a change by the sysop and be
  // written.
  c.killUser = drop.Byte(field::kKillUser);
  c.vip = drop.Byte(field::kVipFlag);
  c.chat = drop.Byte(field::kChatFlag) != 0;
  c.ansi = drop.Byte(field::kAnsiCaller) != 0;
  c.localCall = drop.Byte(field::kLocalCall) != 0;
  c.node = drop.Byte(field::kCallerNode);
  c.minutesLeft = drop.Integer(field::kMinutesLeft);
  c.line.comPort = drop.Byte(field::kComPort);
  c.line.driverType = drop.Byte(field::kPortDriverType);
  c.line.baudRate = drop.Long(field::kBaudRate);
  c.line.lockRate = drop.Long(field::kLockRate);
}

void PutColours(SystemConfigRecord& config, const BoardColours& colours) {
  namespace field = config_field;
  config.SetText(field::kThemeColour1, colours.theme[0]);
  config.SetText(field::kThemeColour2, colours.theme[1]);
  config.SetText(field::kThemeColour3, colours.theme[2]);
  config.SetText(field::kThemeColour4, colours.theme[3]);
  config.SetText(field::kChatSysopColour, colours.chatSysop);
  config.SetText(field::kChatCallerColour, colours.chatCaller);
}

// The table of computer type names has no stated end: it runs as far as
// its entries fit into the record, over the fields that follow it.
std::vector<std::string> ComputerTypeNames(const SystemConfigRecord& config) {
  std::vector<std::string> names;
  // Ends only through the size test, which relies on entries lying further on as n grows. An entry
  // that ends exactly at the record's end is still taken, and blank ones are kept, since the
  // position in the list is the caller's computer type.
  for (size_t n = 0;; ++n) {
    TextField entry = config_field::ComputerTypeName(n);
    if (entry.offset + entry.size > SystemConfigRecord::kSize) return names;
    names.push_back(config.Text(entry));
  }
}

}  // namespace

// A drop file missing for this node may be there for another: the BBS or
// the door's -N names the wrong node, or PCEXPRESS the wrong home.
std::string WhereTheNodesAre(FileSystem& files, const std::string& home, uint8_t node) {
  const std::string ours = DropFileName(home, node);
  // With something under our own name the node is not what is wrong; a directory counts too, since
  // WhyNotFound reports it.
  if (files.FileExists(ours) || files.DirectoryExists(ours)) return "";
  std::string others;
  for (int other = 0; other <= 9; ++other) {
    if (other == node) continue;
    std::string name = home + "PCEDOOR.DA" + static_cast<char>('0' + other);
    // Cutting off `home` leaves the bare file name. For node 2 with files of nodes 1 and 3 the
    // text becomes "; this is node 2; drop files there: PCEDOOR.DA1, PCEDOOR.DA3".
    if (files.FileExists(name)) others += (others.empty() ? "" : ", ") + name.substr(home.size());
  }
  std::string text = "; this is node " + std::to_string(node) +
                     (others.empty() ? std::string(", and no node has a drop file there")
                                     : "; drop files there: " + others);
  if (home.empty()) text += "; PCEXPRESS is unset, so the BBS files are looked for in the door's directory";
  return text;
}

std::string DropFileName(const std::string& home, uint8_t node) { return PerNodeName(home, node, "PCEDOOR.DA"); }
std::string SystemConfigName(const std::string& home, uint8_t node) { return PerNodeName(home, node, "EXPRESS.CF"); }

Caller CallerFromRecord(const DropFileRecord& drop) {
  Caller caller;
  ReadCallerTexts(drop, caller);
  ReadCallerCounts(drop, caller);
  ReadCallerSettings(drop, caller);
  return caller;
}

Board BoardFromRecord(const SystemConfigRecord& config) {
  namespace field = config_field;
  Board board;
  board.name = config.Text(field::kBoardName);
  board.location = config.Text(field::kBoardLocation);
  board.displayFilePath = config.Text(field::kDisplayFilePath);
  board.colours.theme = {config.Text(field::kThemeColour1), config.Text(field::kThemeColour2),
                         config.Text(field::kThemeColour3), config.Text(field::kThemeColour4)};
  board.colours.chatSysop = config.Text(field::kChatSysopColour);
  board.colours.chatCaller = config.Text(field::kChatCallerColour);
  board.computerTypeNames = ComputerTypeNames(config);
  // Doors are numbered from 1 in the record's fields and from 0 in the array: door 1 goes to
  // doors[0], door 100 to doors[99].
  for (size_t i = 1; i <= board.doors.size(); ++i) {
    board.doors[i - 1] = {config.Text(field::DoorName(i)), config.Byte(field::DoorSecurity(i))};
  }
  board.uartIrq = config.Byte(field::kUartIrq);
  board.uartBase = config.Word(field::kUartBase);
  return board;
}

namespace {

// An entry loaded for every record of the log reuses the room of the last
// one: the text is copied into the string as it is, resized only when its
// length differs.
void CopyInPlace(std::string_view from, std::string& text) {
  // `from` must not point into `text`, since the resize may move or cut it.
  if (text.size() != from.size()) text.resize(from.size());
  std::copy(from.begin(), from.end(), text.begin());
}

}  // namespace

void ReadConferenceEntry(const ConferenceRecord& record, ConferenceEntry& entry) {
  namespace field = conference_field;
  CopyInPlace(record.TextView(field::kConfName), entry.name);
  const uint16_t index = record.Word(field::kUploadDirIndex);
  entry.uploadDirectoryNumber = index;
  // Tested before the directory's offset is worked out, which holds for 0 to 9 only. The number
  // itself is kept either way: an index of 10 gives uploadDirectoryNumber 10 and no directory.
  if (index < field::kDirectoryCount) {
    const std::string_view directory = record.TextView(field::Directory(index));
    if (entry.uploadDirectory) {
      CopyInPlace(directory, *entry.uploadDirectory);
    } else {
      entry.uploadDirectory.emplace(directory);
    }
  } else {
    // Without this the directory of the entry read before would pass for this one's.
    entry.uploadDirectory.reset();
  }
}

std::string LoadDropFileRecord(FileSystem& files, const Environment& environment, const std::string& home,
                               uint8_t node, DropFileRecord& record) {
  std::string missing = LoadRecord(files, environment, DropFileName(home, node), record);
  // Adds text only when nothing bears the drop file's name; a locked or short file keeps its plain
  // reason.
  if (!missing.empty()) missing += WhereTheNodesAre(files, home, node);
  return missing;
}

// The colours go into the empty record before the board is read from it,
// since the computer type names' table runs over them.
std::string LoadBoard(FileSystem& files, const Environment& environment, const std::string& home, uint8_t node,
                      const BoardColours& unconfigured, Board& board) {
  SystemConfigRecord config;
  std::string missing = LoadRecord(files, environment, SystemConfigName(home, node), config);
  if (!missing.empty()) PutColours(config, unconfigured);
  board = BoardFromRecord(config);
  return missing;
}

}  // namespace quillbrook
