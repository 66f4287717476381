// The pipe-code and "@X" passes: any line, any theme colours, ANSI on or
// off. The result never grows past the WorkLine limit, and with ANSI off the
// passes only ever take characters out.
#include "fuzz_door.h"
#include "output/colour_codes.h"

using namespace quillbrook;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  bool ansiOn = input.ConsumeBool();
  std::array<std::string, 4> theme;
  for (std::string& colour : theme) colour = input.ConsumeRandomLengthString(8);
  std::string line = input.ConsumeRemainingBytesAsString();
  if (line.size() > kWorkLineLimit) line.resize(kWorkLineLimit);
  const size_t before = line.size();

  std::string pipe = line;
  ExpandPipeCodes(pipe, ansiOn, theme);
  FUZZ_CHECK(pipe.size() <= kWorkLineLimit);
  if (!ansiOn) FUZZ_CHECK(pipe.size() <= before);

  ExpandAtCodes(pipe, ansiOn);
  FUZZ_CHECK(pipe.size() <= kWorkLineLimit);

  std::string at = line;
  ExpandAtCodes(at, ansiOn);
  FUZZ_CHECK(at.size() <= kWorkLineLimit);
  if (!ansiOn) FUZZ_CHECK(at.size() <= before);

  FUZZ_CHECK(VisibleLength(line) <= line.size());
  return 0;
}
