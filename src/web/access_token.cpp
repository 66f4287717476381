/*
 * Makes the web view's token, compares a guess with it and finds a cookie in a header; the three
 * functions share no state, and their failures all end as an empty string or false.
 */
#include "web/access_token.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

namespace quillbrook {

std::string NewAccessToken() {
  uint8_t bytes[kAccessTokenBytes];
  size_t filled = 0;
  // getrandom may fill less than asked or be interrupted by a signal, so it goes on from filled.
  while (filled < sizeof bytes) {
    const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return {};
    filled += static_cast<size_t>(got);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (uint8_t byte : bytes) {
    token += kHex[byte >> 4];
    token += kHex[byte & 0x0F];
  }
  return token;
}

bool SameToken(std::string_view given, std::string_view token) {
  // An empty token matches nothing, not even an empty guess such as a missing cookie's.
  if (token.empty() || given.size() != token.size()) return false;
  uint8_t differ = 0;
  // Runs through all characters without stopping at a difference.
  for (size_t i = 0; i < token.size(); ++i) differ |= static_cast<uint8_t>(given[i] ^ token[i]);
  return differ == 0;
}

std::string CookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const size_t end = header.find(';');
    std::string_view pair = header.substr(0, end);
    header = end == std::string_view::npos ? std::string_view{} : header.substr(end + 1);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    while (!pair.empty() && pair.back() == ' ') pair.remove_suffix(1);
    const size_t equals = pair.find('=');
    if (equals != std::string_view::npos && pair.substr(0, equals) == name) {
      return std::string(pair.substr(equals + 1));
    }
  }
  return {};
}

}  // namespace quillbrook
