/*
 * Shares one error output, made at first use, that drops its lines.
 */
#include "platform/system/error_output.h"

namespace quillbrook {

ErrorOutput& NoErrors() {
  static NoErrorOutput none;
  return none;
}

}  // namespace quillbrook
