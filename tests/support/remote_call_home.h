#pragma once
// A report home for a remote call on COM1: the closing pause on, one upload
// of today, and the check of the minutes the door writes back. This part of
// the kit needs GoogleTest.
#include <gtest/gtest.h>

#include "support/report_home.h"

namespace quillbrook::testing {

class RemoteCallHome : public ::testing::Test, public ReportHome {
 protected:
  RemoteCallHome() {
    home.Write("DOOR/QUILLBY.INI", kPausingSettings);
    MakeCallRemote();
    WriteDropFile();
    bbs_home::WriteSizedFile(home / "UP/MAIN/NEW.ZIP", 1000);
    Log({bbs_home::MakeUpload(bbs_home::DateDaysBack(0), 1, "NEW.ZIP")});
  }
  // The minutes written back: 45, or 44 when the run straddled a minute.
  void ExpectMinutesWrittenBack() {
    int16_t left = DropFileOnDisk().Integer(drop_field::kMinutesLeft);
    EXPECT_TRUE(left == 45 || left == 44) << left;
  }
};

}  // namespace quillbrook::testing
