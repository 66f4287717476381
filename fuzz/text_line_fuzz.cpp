// The text-line rules fed byte by byte and TextFile over the same bytes read
// in chunks of any size: both give the same lines, none longer than 255.
#include "fuzz_door.h"
#include "platform/files/text_line_reader.h"
#include "support/memory_file.h"

using namespace quillbrook;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  LineEnds ends = input.ConsumeBool() ? LineEnds::kCarriageReturn : LineEnds::kCarriageReturnOrLineFeed;
  std::vector<uint8_t> readSizes = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange(0, 8));
  std::string text = input.ConsumeRemainingBytesAsString();

  std::vector<std::string> fed;
  TextLineReader reader(ends);
  for (char c : text) {
    TextLineReader::Effect effect = reader.Feed(static_cast<uint8_t>(c));
    if (effect == TextLineReader::Effect::kLineEnded) {
      fed.emplace_back(reader.Line());
      reader.StartLine();
    }
    if (effect == TextLineReader::Effect::kTextEnded) break;
  }
  std::string last(reader.Line());
  if (!last.empty()) fed.push_back(last);

  testing::MemoryFile file(text, readSizes);
  TextFile lines(file, ends);
  std::vector<std::string> read;
  while (!lines.AtEnd() && read.size() <= text.size()) read.push_back(lines.ReadLine());
  FUZZ_CHECK(lines.ReadLine().empty());

  for (const std::string& line : read) FUZZ_CHECK(line.size() <= TextLineReader::kMaxLineLength);
  for (const std::string& line : fed) FUZZ_CHECK(line.size() <= TextLineReader::kMaxLineLength);
  // A last line without its end is read by TextFile too; an empty one is not
  // there to compare.
  FUZZ_CHECK(read.size() >= fed.size());
  for (size_t i = 0; i < fed.size(); ++i) FUZZ_CHECK(read[i] == fed[i]);
  return 0;
}
