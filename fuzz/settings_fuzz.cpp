// The settings: SettingsFromLines on any lines, and ReadReportSettings on
// any quillby.ini. Every value keeps to its length.
#include "fuzz_door.h"
#include "platform/system/program_end.h"
#include "report/settings.h"

using namespace quillbrook;

namespace {

// Each bound holds for whatever input made the settings; noUploadsText alone must have an exact
// size, 73, so a shorter one fails as well.
void CheckLengths(const ReportSettings& s) {
  for (const std::string* colour : {&s.frameColor, &s.numberColor, &s.nameColor, &s.todayColor,
                                    &s.yesterdayColor, &s.goneColor, &s.totalColor, &s.bytesColor,
                                    &s.noUploadsColor}) {
    FUZZ_CHECK(colour->size() <= 4);
  }
  FUZZ_CHECK(s.introText.size() <= 80);
  FUZZ_CHECK(s.noUploadsText.size() == 73);
  FUZZ_CHECK(s.pauseOption.size() <= 1);
  FUZZ_CHECK(s.pausePrompt.size() <= 80);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  // Up to 20 lines of up to 300 characters, well past the longest limit of 80. The call below
  // stands outside the try, so an exception from it fails the run.
  std::vector<std::string> lines(input.ConsumeIntegralInRange(0, 20));
  for (std::string& line : lines) line = input.ConsumeRandomLengthString(300);
  CheckLengths(SettingsFromLines(lines));

  fuzz::FuzzDoor run;
  run.WriteFile("quillby.ini", input.ConsumeRemainingBytesAsString());
  // A RunTimeError is an accepted outcome here; a failed length check is not.
  try {
    CheckLengths(ReadReportSettings(run.door));
  } catch (const RunTimeError&) {
  }
  return 0;
}
