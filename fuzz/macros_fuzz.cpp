// The macro pass and then the whole output path, on a door whose drop file,
// system configuration, conference list and prompt file come from the input.
#include "bbs_home/bbs_home.h"
#include "call/call_macros.h"
#include "fuzz_door.h"
#include "output/colour_codes.h"
#include "output/door_printer.h"
#include "output/ending_texts.h"
#include "output/macros.h"
#include "output/output_path.h"
#include "platform/system/program_end.h"
#include "records/bbs_records.h"

using namespace quillbrook;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  fuzz::FuzzDoor run;
  Door& door = run.door;
  // The door keeps a pointer to this object, so it has to outlive the prints below.
  CallMacroActions macroActions{door};
  door.macroActions = &macroActions;
  DropFileRecord drop = bbs_home::SampleDropFile();
  SystemConfigRecord config = bbs_home::SampleSystemConfig();
  // At most eight stretches of up to 24 bytes change, so no more than 192 bytes differ from the
  // sample.
  fuzz::PatchRecord(input, drop);
  fuzz::PatchRecord(input, config);
  door.caller = CallerFromRecord(drop);
  door.board = BoardFromRecord(config);
  door.flags.ansiOn = input.ConsumeBool();
  door.flags.nodeNumber = input.ConsumeIntegralInRange(0, 9);
  door.output.pipeCodesOn = input.ConsumeBool();
  door.output.atCodesOn = input.ConsumeBool();
  std::vector<ConferenceRecord> conferences(input.ConsumeIntegralInRange(0, 3));
  for (ConferenceRecord& conference : conferences) fuzz::PatchRecord(input, conference);
  bbs_home::WriteRecords(run.fx.Path("CONFER.CFG"), conferences);
  run.WriteFile("PROMPT", input.ConsumeRandomLengthString(200));
  // Once these keys run out the keyboard gives 'Y', so even an empty string leaves no wait without
  // a key.
  fuzz::KeysArriveSoon(run.fx.keyboard, input.ConsumeRandomLengthString(4));
  // This takes all the input left, so any other draw has to come before it.
  std::string line = input.ConsumeRemainingBytesAsString();
  // Cut first, so that the size check below measures what the macro pass adds.
  if (line.size() > kWorkLineLimit) line.resize(kWorkLineLimit);
  // A failed FUZZ_CHECK aborts rather than throws, so these handlers can't hide it.
  try {
    WithEndingShown(door, [&] {
      // Expanded as a copy, because PrintLine needs the line with its macros still in it.
      std::string expanded = line;
      ExpandMacros(PrinterOf(door).macros, expanded);
      FUZZ_CHECK(expanded.size() <= kWorkLineLimit);
      PrintLine(PrinterOf(door), line);
    });
  } catch (const ProgramEnd&) {
  } catch (const RunTimeError&) {
  }
  return 0;
}
