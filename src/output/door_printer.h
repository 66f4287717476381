#pragma once
// The door's printer: the pieces of the run a print uses.
#include "output/printer.h"

namespace quillbrook {

struct Door;

Printer PrinterOf(Door& door);

}  // namespace quillbrook
