/*
 * Runs one page message through the terminal's key decoder and cuts the result into single keys
 * for the door.
 */
#include "web/page_keys.h"

#include <cstdint>

namespace quillbrook {

namespace {

constexpr uint8_t kDetachKey = 0x1D;  // Ctrl-]

}  // namespace

std::vector<std::string> KeysFromPage(std::string_view message) {
  KeyDecoder decoder;
  KeyReads reads;
  for (char byte : message) decoder.Feed(static_cast<uint8_t>(byte), reads);
  decoder.Expire(reads);
  std::vector<std::string> keys;
  for (size_t at = 0; at < reads.size(); ++at) {
    // The byte after a 0 is taken here as its scan code, so a scan code of 1Dh is not dropped as
    // the detach key.
    if (reads[at] == 0 && at + 1 < reads.size()) {
      keys.push_back(std::string(1, '\0') + static_cast<char>(reads[++at]));
    } else if (reads[at] != kDetachKey && reads[at] != 0) {
      keys.push_back(std::string(1, static_cast<char>(reads[at])));
    }
  }
  return keys;
}

}  // namespace quillbrook
