#pragma once
// Why a file the door needs cannot be used, in words for the sysop: the DOS
// name, the host path it became, and what is wrong there, in the system's
// own words where it has them.
#include <string>
#include <string_view>

#include "platform/files/files.h"
#include "platform/system/environment.h"

namespace quillbrook {

// "C:\BBS\PCEDOOR.DA1 (/srv/bbs/BBS/PCEDOOR.DA1)"; a name relative to the
// door's directory gets that directory in front.
std::string NameAndHostPath(FileSystem& files, std::string_view dosName);

// Why FileExists is false for the name: a directory where the file should
// be, a directory on the way missing, or nothing by that name. A drive
// letter whose QUILLBROOK_DRIVE_X is unset is named too.
std::string WhyNotFound(FileSystem& files, const Environment& environment, std::string_view dosName);

// Why an open failed: locked by another program, read-only, or the system's
// error text.
std::string WhyNotOpened(const OpenResult& failed);

// The open for reading and writing failed because the door may not write the
// file (its permissions, or a read-only file system).
bool ReadOnlyForTheDoor(const OpenResult& failed);

// For a name with a drive letter whose QUILLBROOK_DRIVE_X is unset: that
// the drive stands for "/". Empty otherwise.
std::string UnsetDriveNote(const Environment& environment, std::string_view dosName);

}  // namespace quillbrook
