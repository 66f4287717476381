// The BBS files as the door reads them: drop file, system configuration,
// CONFER.CFG and the upload log written from the input into a scratch home,
// then loaded, tallied, shown and written back. A trapped run-time error or
// a program end is a fine outcome; anything the sanitizers see is not.
#include "bbs_home/bbs_home.h"
#include "door/door_records.h"
#include "fuzz_door.h"
#include "output/ending_texts.h"
#include "platform/system/program_end.h"
#include "records/bbs_records.h"
#include "report/report.h"
#include "report/screens.h"
#include "report/tally.h"

using namespace quillbrook;

namespace {

constexpr const char* kToday = "1996-12-21";
constexpr const char* kYesterday = "1996-12-20";

// Either raw bytes (often too short to be a record) or a sample record with
// stretches overwritten.
template <typename Record>
std::string RecordFile(FuzzedDataProvider& input, const Record& sample) {
  if (input.ConsumeBool()) return input.ConsumeRandomLengthString(64);
  Record record = sample;
  fuzz::PatchRecord(input, record);
  return bbs_home::Concatenated(std::vector{record});
}

std::string UploadLog(FuzzedDataProvider& input) {
  std::vector<UploadLogRecord> records(input.ConsumeIntegralInRange(0, 40));
  const char* const dates[] = {kToday, kYesterday, "1996-12-19", "1996-12-1"};
  const char* const names[] = {"A.ZIP", "ONE.TXT", "ZERO.TXT", "MISSING.ZIP", "*.ZIP", "?.*"};
  for (UploadLogRecord& record : records) {
    if (input.ConsumeBool()) {
      std::vector<uint8_t> raw = input.ConsumeBytes<uint8_t>(UploadLogRecord::kSize);
      std::copy(raw.begin(), raw.end(), record.bytes.begin());
    } else {
      record = bbs_home::MakeUpload(input.PickValueInArray(dates), input.ConsumeIntegral<int16_t>(),
                                    input.ConsumeBool() ? input.PickValueInArray(names)
                                                        : input.ConsumeRandomLengthString(12));
    }
  }
  std::string bytes = bbs_home::Concatenated(records);
  return bytes + input.ConsumeRandomLengthString(UploadLogRecord::kSize);  // maybe a partial record
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  fuzz::FuzzDoor run;
  Door& door = run.door;
  door.flags.nodeNumber = input.ConsumeIntegralInRange(0, 9);
  run.fx.home.MakeDirectory("UP");
  bbs_home::WriteSizedFile(run.fx.Path("UP/A.ZIP"), input.ConsumeIntegralInRange(0, 3000));
  bbs_home::WriteSizedFile(run.fx.Path("UP/ONE.TXT"), 1);
  bbs_home::WriteSizedFile(run.fx.Path("UP/ZERO.TXT"), 0);

  const std::string node(1, static_cast<char>('0' + door.flags.nodeNumber));
  run.WriteFile("PCEDOOR.DA" + node, RecordFile(input, bbs_home::SampleDropFile()));
  run.WriteFile("EXPRESS.CF" + node, RecordFile(input, bbs_home::SampleSystemConfig()));
  std::string conferences;
  for (int n = input.ConsumeIntegralInRange(0, 4); n > 0; --n) {
    conferences += RecordFile(input, bbs_home::MakeConference("One", "C:\\UP\\"));
  }
  run.WriteFile("CONFER.CFG", conferences);
  run.WriteFile(kUploadLogName, UploadLog(input));
  run.WriteFile("quillby.asc", input.ConsumeRandomLengthString(100));

  Report report;
  report.todayText = kToday;
  report.yesterdayText = kYesterday;
  try {
    WithEndingShown(door, [&] {
      LoadDropFile(door);
      LoadSystemConfig(door);
      door.flags.localMode = true;  // whatever the drop file says: no line here
      door.flags.timeLimitOn = false;
      if (TallyUploadLog(door, report) == TallyResult::Counted) {
        const Tallies& t = report.tallies;
        for (int c = 1; c <= kConferenceCount; ++c) {
          FUZZ_CHECK(t.todayCount[c] >= 0 && t.yesterdayCount[c] >= 0 && t.goneCount[c] >= 0);
          FUZZ_CHECK(t.byteTotal[c] >= 0);
        }
        ShowReport(door, report);
      }
    });
  } catch (const ProgramEnd&) {
  } catch (const RunTimeError&) {
  }
  WriteBackRecords(door);
  return 0;
}
