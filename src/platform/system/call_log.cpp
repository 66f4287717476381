/*
 * Shares one log object, made at first use, that accepts each line and keeps nothing.
 */
#include "platform/system/call_log.h"

namespace quillbrook {

CallLog& NoLog() {
  static NoCallLog none;
  return none;
}

}  // namespace quillbrook
