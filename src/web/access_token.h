#pragma once
// The web view's access token: fresh random bits at every start, given once
// in the address, then kept by the browser in a cookie.
#include <string>
#include <string_view>

namespace quillbrook {

constexpr size_t kAccessTokenBytes = 32;  // 256 random bits, 64 hex digits

// Empty when the system gives no random bytes.
std::string NewAccessToken();

// Compared in a time that does not tell how much of a guess was right.
bool SameToken(std::string_view given, std::string_view token);

// The value of the named cookie in a Cookie header ("a=1; name=value"),
// empty when it is not there.
std::string CookieValue(std::string_view header, std::string_view name);

}  // namespace quillbrook
