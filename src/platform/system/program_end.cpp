/*
 * Raises the exceptions that end the program, and turns a code address into an offset that stays
 * the same wherever its module is loaded.
 */
#include "platform/system/program_end.h"

#include <dlfcn.h>
#include <link.h>

namespace quillbrook {

namespace {
uintptr_t OffsetFromLoadAddress(void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fbase == nullptr) return 0;
  return reinterpret_cast<uintptr_t>(address) -
         reinterpret_cast<uintptr_t>(info.dli_fbase);
}
}  // namespace

void PrepareEndings() {
  try {
    throw ProgramEnd(0);
  } catch (const ProgramEnd&) {
  }
}

void RaiseRunTimeError(uint8_t number) {
  // Has to be read in this function itself; in a helper it would give an address in here.
  void* caller = __builtin_extract_return_addr(__builtin_return_address(0));
  throw RunTimeError(number, OffsetFromLoadAddress(caller));
}

}  // namespace quillbrook
