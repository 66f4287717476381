#pragma once
// Writes the files of a BBS home: drop file, system configuration,
// CONFER.CFG, the upload log, upload directories and the door's own files.
// The demo and the tests build their homes with the same field accessors the
// door reads them with.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bbs_home/sample_call.h"
#include "records/conference.h"
#include "records/records.h"
#include "report/upload_log.h"

namespace quillbrook::bbs_home {

DropFileRecord SampleDropFile();
SystemConfigRecord SampleSystemConfig();
DropFileRecord SampleCallDropFile(const SampleCall& call);

// A conference whose uploads lie in `uploadDirectory` (a DOS path ending in
// a backslash), entry 0 of its directories.
ConferenceRecord MakeConference(std::string_view name, std::string_view uploadDirectory);
UploadLogRecord MakeUpload(std::string_view date, int16_t conference, std::string_view fileName);

// "YYYY-MM-DD" for today and for `daysBack` days before it.
std::string DateDaysBack(int daysBack);

// Each writes a plain file, made or emptied first; a symbolic link in its
// place is refused (std::runtime_error), never followed.
void WriteBytes(const std::string& hostPath, std::string_view bytes);
void WriteSizedFile(const std::string& hostPath, size_t size);
void MakeDirectories(const std::string& hostPath);

template <typename Record>
std::string Concatenated(const std::vector<Record>& records) {
  std::string bytes;
  for (const Record& r : records) bytes.append(reinterpret_cast<const char*>(r.bytes.data()), Record::kSize);
  return bytes;
}

template <typename Record>
void WriteRecords(const std::string& hostPath, const std::vector<Record>& records) {
  WriteBytes(hostPath, Concatenated(records));
}

// A whole sample home under `root` for node `node`: the BBS files in
// root/BBS (PCEXPRESS "C:\BBS" with drive C mapped to root), uploads dated
// today and yesterday, and the door's settings and header screens in
// root/DOOR, copied from `samplesDirectory`.
// The drop file describes `call`; the node-only form is a local call.
// Files already there are written over; a symbolic link where the home has
// a file or a directory is refused.
void WriteSampleHome(const std::string& root, const SampleCall& call, const std::string& samplesDirectory);
void WriteSampleHome(const std::string& root, int node, const std::string& samplesDirectory);

}  // namespace quillbrook::bbs_home
