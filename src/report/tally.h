#pragma once

namespace quillbrook {

struct Door;
struct Report;

enum class TallyResult { Counted, CouldNotOpen };

// Reads the upload log once and counts every record into the report's
// tallies (see tally.cpp).
TallyResult TallyUploadLog(Door& door, Report& report);

}  // namespace quillbrook
