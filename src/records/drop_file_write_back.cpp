// The drop file written back at the door's end: only the fields the door
// changed go from the caller into the record, as it is on disk by then.
#include "records/bbs_records.h"

#include <algorithm>
#include <vector>

#include "platform/system/signals.h"
#include "records/run_error_text.h"
#include "records/share_mode.h"

namespace quillbrook {

namespace {

// The drop file's fields that the door changes: the minutes at the end,
// the others from the sysop console.
struct DoorField {
  size_t offset;
  size_t size;
  const char* name;
};
constexpr DoorField kMinutesLeftField{drop_field::kMinutesLeft, 2, "minutes left"};
constexpr DoorField kConsoleFields[] = {
    {drop_field::kSecurityLevel, 2, "security level"},
    {drop_field::kKillUser, 1, "Kill User"},
    {drop_field::kVipFlag, 1, "Vip"},
};

bool Differs(const DropFileRecord& a, const DropFileRecord& b, const DoorField& field) {
  return !std::equal(&a.bytes[field.offset], &a.bytes[field.offset + field.size], &b.bytes[field.offset]);
}

// The drop file as loaded with the door's fields put in: the minutes left
// when the door keeps the time, and the console's fields as they stand.
DropFileRecord RecordOfTheDoor(const DropFileRecord& asRead, const DropFileChanges& changes) {
  DropFileRecord record = asRead;
  if (changes.minutesLeft) record.SetInteger(drop_field::kMinutesLeft, *changes.minutesLeft);
  record.SetWord(drop_field::kSecurityLevel, changes.securityLevel);
  record.SetByte(drop_field::kKillUser, changes.killUser);
  record.SetByte(drop_field::kVipFlag, changes.vip);
  return record;
}

// The minutes are the door's to write whenever it keeps the time; the
// console's fields only when the sysop changed them.
std::vector<DoorField> FieldsTheDoorChanged(const DropFileRecord& asRead, const DropFileChanges& changes,
                                            const DropFileRecord& ofTheDoor) {
  std::vector<DoorField> changed;
  if (changes.minutesLeft) changed.push_back(kMinutesLeftField);
  for (const DoorField& field : kConsoleFields) {
    if (Differs(ofTheDoor, asRead, field)) changed.push_back(field);
  }
  return changed;
}

std::string FieldValue(const DropFileRecord& record, const DoorField& field) {
  if (field.size == 1) return record.Byte(field.offset) ? "on" : "off";
  if (field.offset == drop_field::kMinutesLeft) return std::to_string(record.Integer(field.offset));
  return std::to_string(record.Word(field.offset));
}

std::string DosErrorReason(uint8_t number) {
  std::string reason = "DOS error " + std::to_string(number);
  std::string_view text = RunErrorText(number);
  if (text != RunErrorText(0)) reason += " (" + std::string(text) + ")";
  return reason;
}

// A lock that outlasts the immediate attempts is waited out with short
// pauses: the BBS or another node may hold the file for a moment. A new
// end signal ends that wait at once.
constexpr uint32_t kLockWaitTicks = 36;  // just under 2 s
constexpr uint32_t kLockPauseMs = 50;

OpenResult OpenForWriteBack(FileSystem& files, Clock& clock, const std::string& name) {
  const uint8_t openMode = ShareModeByte(OthersMay::kNeither);
  OpenResult opened;
  for (int attempt = 0; attempt < kRecordFileAttempts && !opened.file; ++attempt) {
    opened = files.Open(name, openMode);
  }
  const uint32_t start = clock.Ticks();
  const int signalsBefore = EndSignalsReceived();
  while (!opened.file && opened.lockRefused && clock.Ticks() - start < kLockWaitTicks) {
    clock.SleepMs(kLockPauseMs);
    if (EndSignalsReceived() != signalsBefore) break;
    opened = files.Open(name, openMode);
  }
  return opened;
}

// Where the write-back puts bytes on disk: the door's fields, and where the
// file is shorter than a record, the rest of the record as loaded. Nothing
// else is written, so that a file-size limit of the BBS below the record's
// end stops no write of a field that lies below it.
struct ByteRange {
  size_t offset;
  size_t size;
};

std::vector<ByteRange> RangesToWrite(const std::vector<DoorField>& fields, size_t held) {
  std::vector<ByteRange> ranges;
  for (const DoorField& field : fields) ranges.push_back({field.offset, field.size});
  if (held < DropFileRecord::kSize) ranges.push_back({held, DropFileRecord::kSize - held});
  std::sort(ranges.begin(), ranges.end(), [](const ByteRange& a, const ByteRange& b) { return a.offset < b.offset; });
  return ranges;
}

bool WriteRange(File& file, const DropFileRecord& record, const ByteRange& range) {
  return file.Seek(range.offset) && file.Write(&record.bytes[range.offset], range.size) >= 0;
}

// The record as it is on disk now, read under the write-back's lock, with
// the door's fields put in. A write that stops part way (a full disk, a
// file-size limit) must not leave half of what the door writes, least of all
// half of the minutes field: the bytes the file held there before are put
// back. Gives why it failed, if it did.
std::optional<std::string> WriteFieldsInto(File& file, const DropFileRecord& asRead, const DropFileRecord& ofTheDoor,
                                           const std::vector<DoorField>& fields) {
  DropFileRecord onDisk = asRead;  // what a file cut short lacks
  ReadUpToResult held = ReadUpTo(file, onDisk.bytes.data(), DropFileRecord::kSize);
  if (held.failed) return DosErrorReason(file.LastError());
  const DropFileRecord before = onDisk;
  for (const DoorField& field : fields) {
    std::copy_n(&ofTheDoor.bytes[field.offset], field.size, &onDisk.bytes[field.offset]);
  }
  const std::vector<ByteRange> ranges = RangesToWrite(fields, held.bytes);
  for (size_t written = 0; written < ranges.size(); ++written) {
    if (WriteRange(file, onDisk, ranges[written])) continue;
    const uint8_t why = file.LastError();
    for (size_t undone = 0; undone <= written; ++undone) {
      const ByteRange& range = ranges[undone];
      if (range.offset >= held.bytes) continue;
      WriteRange(file, before, {range.offset, std::min(range.size, held.bytes - range.offset)});
    }
    return DosErrorReason(why);
  }
  return std::nullopt;
}

std::string NotWrittenBack(FileSystem& files, const std::string& name, const std::string& reason,
                           const DropFileRecord& ofTheDoor, const std::vector<DoorField>& fields) {
  std::string line = "The drop file " + name;
  if (std::optional<std::string> hostPath = files.HostPath(name)) line += " (" + *hostPath + ")";
  line += " was not written back: " + reason + ". Not saved:";
  for (size_t i = 0; i < fields.size(); ++i) {
    line += std::string(i == 0 ? " " : ", ") + fields[i].name + " " + FieldValue(ofTheDoor, fields[i]);
  }
  return line + ".";
}

}  // namespace

// The door changes no byte of the system configuration: writing it back
// would only undo what the sysop changed in it during the call.
WriteBackResult WriteBackDropFile(FileSystem& files, Clock& clock, const std::string& home, uint8_t node,
                                  const DropFileRecord& asRead, const DropFileChanges& changes) {
  const DropFileRecord ofTheDoor = RecordOfTheDoor(asRead, changes);
  const std::vector<DoorField> fields = FieldsTheDoorChanged(asRead, changes, ofTheDoor);
  if (fields.empty()) return {};
  const std::string name = DropFileName(home, node);
  OpenResult opened = OpenForWriteBack(files, clock, name);
  if (!opened.file) {
    return {NotWrittenBack(files, name, opened.lockRefused ? "another program holds it locked"
                                                           : DosErrorReason(opened.dosError), ofTheDoor, fields),
            std::nullopt};
  }
  std::optional<std::string> failed = WriteFieldsInto(*opened.file, asRead, ofTheDoor, fields);
  if (!opened.file->Close() && !failed) failed = DosErrorReason(opened.file->LastError());
  if (failed) return {NotWrittenBack(files, name, *failed, ofTheDoor, fields), std::nullopt};
  return {std::nullopt, changes.minutesLeft ? std::optional<int16_t>(ofTheDoor.Integer(drop_field::kMinutesLeft))
                                            : std::nullopt};
}

}  // namespace quillbrook
