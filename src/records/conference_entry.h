#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace quillbrook {

// The highest conference number the BBS's records hold.
constexpr int kConferenceCount = 200;

// A conference as its entry in CONFER.CFG tells of it. An empty entry (no
// entry read yet) has its uploads in the door's current directory.
struct ConferenceEntry {
  std::string name;
  uint16_t uploadDirectoryNumber = 0;  // which of its ten directories takes the uploads
  std::optional<std::string> uploadDirectory = std::string();  // none when that number is not 0 to 9
  bool operator==(const ConferenceEntry&) const = default;
};

}  // namespace quillbrook
