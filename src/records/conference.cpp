/*
 * Fetches one conference's entry from a file of fixed-size records and decodes it into an entry
 * the caller can reuse. Each load goes by file name and byte offset, with no handle kept here
 * between loads. A separate check words the note for a home without the list.
 */
#include "records/conference.h"

#include <string>

#include "platform/system/program_end.h"
#include "records/bbs_records.h"
#include "records/file_problem.h"
#include "records/share_mode.h"

namespace quillbrook {

namespace {

constexpr std::string_view kConferenceListName = "CONFER.CFG";

// The file's name, built where it costs no allocation for any usual home.
class ConferenceFileName {
 public:
  explicit ConferenceFileName(const std::string& homeDirectory) {
    // The list's name has 10 characters, so homes of up to 246 fit the 256 bytes; no terminator is
    // needed, as the name is handed on as a view.
    if (homeDirectory.size() + kConferenceListName.size() <= sizeof inPlace_) {
      homeDirectory.copy(inPlace_, homeDirectory.size());
      kConferenceListName.copy(inPlace_ + homeDirectory.size(), kConferenceListName.size());
      name_ = std::string_view(inPlace_, homeDirectory.size() + kConferenceListName.size());
    } else {
      long_ = homeDirectory + std::string(kConferenceListName);
      name_ = long_;
    }
  }
  std::string_view Name() const { return name_; }

 private:
  char inPlace_[256];
  std::string long_;
  // Points into this very object when the name is short, so a copy would view the original's
  // buffer; the object must stay put and outlive the view.
  std::string_view name_;
};

}  // namespace

void LoadConference(FileSystem& files, const std::string& home, uint8_t number, ConferenceEntry& conference) {
  if (number > kConferenceCount) return;
  const uint8_t openMode = ShareModeByte(OthersMay::kRead);
  const ConferenceFileName name(home);
  // Conference 0 reads the entry of conference 1. Positioning past the end
  // is no failure; the read that follows is.
  const uint64_t index = number > 1 ? number - 1 : 0;
  ConferenceRecord entry{ConferenceRecord::Unfilled{}};  // used only once read whole
  RecordRead read;
  for (int attempt = 0; attempt < kRecordFileAttempts && !read.opened; ++attempt) {
    // Conference 3 has index 2 and starts two record sizes in. Only a failed open is tried again.
    read = files.ReadRecord(name.Name(), openMode, index * ConferenceRecord::kSize, entry.bytes.data(),
                            ConferenceRecord::kSize);
  }
  if (!read.opened) return;
  // Looked at before the length, or a failed read would pass for the end of the file.
  if (read.failed) RaiseRunTimeError(read.dosError);
  if (read.bytes < ConferenceRecord::kSize) RaiseRunTimeError(dos_error::kReadPastEnd);
  ReadConferenceEntry(entry, conference);
}

std::string MissingConferenceListNote(FileSystem& files, const Environment& environment, const std::string& home) {
  const std::string name = home + std::string(kConferenceListName);
  if (files.FileExists(name)) return "";
  return "no conference list: " + NameAndHostPath(files, name) + ": " + WhyNotFound(files, environment, name) +
         "; the report's rows have no conference names and every upload counts as gone";
}

}  // namespace quillbrook
