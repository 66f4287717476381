#include "report/tally.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/door.h"
#include "door/door_records.h"
#include "door/local_screen.h"
#include "door/long_phase.h"
#include "platform/system/program_end.h"
#include "records/conference.h"
#include "records/file_problem.h"
#include "records/share_mode.h"
#include "report/report.h"
#include "report/upload_log.h"

namespace quillbrook {

namespace {

// Stops at 32767. A wrapping countedRecords could come back to 0, and ShowReport would then take
// the log for one without uploads.
void AddSaturating(int16_t& counter) {
  if (counter < std::numeric_limits<int16_t>::max()) ++counter;
}

void AddSaturating(int32_t& total, int32_t amount) {
  // The sum is made in 64 bits so that it cannot overflow before the test: 2147483000 + 1000 gives
  // 2147483647.
  int64_t sum = static_cast<int64_t>(total) + amount;
  total = sum > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                    : static_cast<int32_t>(sum);
}

// A record's text where it lies, for the look-ups of every record: no copy.
std::string_view TextIn(const uint8_t* bytes, TextField field) {
  // The first byte is the length. One larger than the field is cut to its capacity, so the view
  // never runs into the next field. The view is good only while the record's bytes stay unchanged.
  const uint8_t* text = bytes + field.offset;
  return {reinterpret_cast<const char*>(text + 1), std::min<size_t>(text[0], field.Capacity())};
}

// The log's names come from uploads: one that reaches outside the upload
// directory names no file there.
bool NamesAFileInTheDirectory(std::string_view fileName) {
  bool separator = false;
  for (char c : fileName) separator |= c == '\\' || c == '/' || c == ':';
  return !separator;
}

int32_t UploadedFileSize(FileSystem& files, const ConferenceEntry& conference, std::string_view fileName) {
  if (!NamesAFileInTheDirectory(fileName)) return -1;
  const std::optional<std::string>& directory = conference.uploadDirectory;
  if (!directory) return -1;
  return files.FirstMatchSize(*directory, fileName);
}

enum class UploadDay : uint8_t { kToday, kYesterday };

void CountUpload(Tallies& tallies, int conference, bool gone, int32_t size, UploadDay day) {
  AddSaturating(tallies.countedRecords);
  if (size > 0) AddSaturating(tallies.byteTotal[conference], size);
  if (gone) {
    AddSaturating(tallies.goneCount[conference]);
  } else {
    AddSaturating(day == UploadDay::kToday ? tallies.todayCount[conference] : tallies.yesterdayCount[conference]);
  }
}

// What the tally reads beside the log: the home's conference file into the
// conference entry read last, the upload directories, and the conferences
// the caller may see.
struct TallySources {
  FileSystem& files;
  const std::string& home;
  ConferenceEntry& conference;
  const Caller& caller;
};

void CountRecord(const TallySources& sources, Report& report, const UploadLogRecord& record) {
  int conference = record.Integer(upload_field::kConference);
  // Numbers beyond one byte would load some other conference's entry.
  LoadConference(sources.files, sources.home, conference >= 0 && conference <= 255 ? conference : 255,
                 sources.conference);
  int32_t size =
      UploadedFileSize(sources.files, sources.conference, TextIn(record.bytes.data(), upload_field::kFileName));
  bool gone = size < 2;
  if (conference < 1 || conference > kConferenceCount) return;
  if (!sources.caller.conferences[conference]) return;
  std::string_view date = TextIn(record.bytes.data(), upload_field::kDate);
  if (date == report.todayText) CountUpload(report.tallies, conference, gone, size, UploadDay::kToday);
  if (date == report.yesterdayText) CountUpload(report.tallies, conference, gone, size, UploadDay::kYesterday);
}

}  // namespace

TallyResult TallyUploadLog(Door& door, Report& report) {
  const std::string logName = UploadLogPath(door.flags.homeDirectory);
  // Others may read the log while it is tallied; none may write it.
  OpenResult opened = OpenTrying(door.platform.files, logName, ShareModeByte(OthersMay::kRead), kUploadLogAttempts);
  if (!opened.file) {
    TellSysop(door.platform.errors, "the upload log " + NameAndHostPath(door.platform.files, logName) +
                        " cannot be opened: " + WhyNotOpened(opened) + "; no report is shown");
    return TallyResult::CouldNotOpen;
  }
  std::unique_ptr<File> log = std::move(opened.file);
  // Held in its sharing mode, the log takes no new record until the tally
  // is over: a look-up may learn of a directory's changes a moment late.
  door.platform.files.LookUpsBegin();
  // The log is read in blocks of whole records; memory does not grow with it.
  constexpr size_t kRecordsPerBlock = 512;
  std::vector<uint8_t> block(kRecordsPerBlock * UploadLogRecord::kSize);
  int64_t remaining = log->Size();
  if (remaining < 0) RaiseRunTimeError(log->LastError());
  if (remaining >= static_cast<int64_t>(UploadLogRecord::kSize)) TellOfMissingConferenceList(door);
  UploadLogRecord record;
  // A hang-up must not wait for the end of a long log.
  std::function<void()> callStillOn = LongPhaseCheck(door);
  const TallySources sources{door.platform.files, door.flags.homeDirectory, door.conference, door.caller};
  while (remaining > 0) {
    int64_t wanted = std::min<int64_t>(remaining, block.size());
    size_t whole = static_cast<size_t>(wanted) / UploadLogRecord::kSize;
    size_t bytes = whole == 0 ? UploadLogRecord::kSize : whole * UploadLogRecord::kSize;
    ReadExactly(*log, block.data(), bytes);  // a partial last record is error 100
    for (size_t i = 0; i < bytes / UploadLogRecord::kSize; ++i) {
      callStillOn();
      std::copy_n(block.data() + i * UploadLogRecord::kSize, UploadLogRecord::kSize,
                  record.bytes.data());
      CountRecord(sources, report, record);
    }
    remaining -= static_cast<int64_t>(bytes);
  }
  log->Close();
  return TallyResult::Counted;
}

}  // namespace quillbrook
