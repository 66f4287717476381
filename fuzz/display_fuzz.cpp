// Display files with the More prompt and prompt files: any file contents,
// any keys the caller gives at the prompts.
#include "call/more_prompt.h"
#include "call/prompt_file.h"
#include "fuzz_door.h"
#include "output/ending_texts.h"
#include "platform/system/program_end.h"

using namespace quillbrook;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  fuzz::FuzzDoor run;
  Door& door = run.door;
  door.flags.ansiOn = input.ConsumeBool();
  door.caller.pageLength = input.ConsumeIntegral<uint16_t>();
  // Up to eight keys come from the input, one on every sixteenth query while none is queued; after
  // them 'Y' follows without end, so prompts never run out of answers.
  fuzz::KeysArriveSoon(run.fx.keyboard, input.ConsumeRandomLengthString(8));
  std::string promptFile = input.ConsumeRandomLengthString(400);
  run.WriteFile("PROMPT.TXT", promptFile);
  run.WriteFile(input.ConsumeBool() ? "SHOW.ANS" : "SHOW", input.ConsumeRemainingBytesAsString());
  try {
    WithEndingShown(door, [&] { ShowDisplayFileWithMore(door, "SHOW"); });
  } catch (const ProgramEnd&) {
  } catch (const RunTimeError&) {
  }
  // A try of its own, so the prompt file is still shown on the same door after the display file
  // has ended the program.
  try {
    WithEndingShown(door, [&] { ShowPromptFile(door, "PROMPT.TXT"); });
  } catch (const ProgramEnd&) {
  } catch (const RunTimeError&) {
  }
  try {
    // Only the first line goes in: "5\rHi" gives "5", and text without a carriage return goes in
    // whole.
    PromptDelay(promptFile.substr(0, promptFile.find('\r')));
  } catch (const RunTimeError&) {
  }
  return 0;
}
