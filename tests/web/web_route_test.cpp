// What a request to the web view asks for, and whether the token, its
// cookie and the origin let it have it.
#include "web/web_route.h"

#include <gtest/gtest.h>

#include "web/access_token.h"

namespace quillbrook {
namespace {

// Checks the two decisions made about a request: which page or live view its path names, and
// whether its token, cookie and origin admit it. Both are called directly with plain values, so no
// server runs. The last test covers the tokens that the admission check compares.
TEST(WebRoute, KnowsThePagesAndNothingElse) {
  struct Case {
    const char* path;
    RequestKind kind;
    WebTarget target;
    int node;
  } cases[] = {
      {"/", RequestKind::kHttp, WebTarget::kWall, -1},
      {"/node/0", RequestKind::kHttp, WebTarget::kNodePage, 0},
      {"/node/9", RequestKind::kHttp, WebTarget::kNodePage, 9},
      {"/quillbrook.js", RequestKind::kHttp, WebTarget::kScript, -1},
      {"/quillbrook.css", RequestKind::kHttp, WebTarget::kStyle, -1},
      {"/api/nodes", RequestKind::kHttp, WebTarget::kNodesJson, -1},
      {"/live", RequestKind::kWebSocket, WebTarget::kLiveWall, -1},
      {"/live/3", RequestKind::kWebSocket, WebTarget::kLiveNode, 3},
      {"/live", RequestKind::kHttp, WebTarget::kNotFound, -1},
      {"/", RequestKind::kWebSocket, WebTarget::kNotFound, -1},
      {"/node/10", RequestKind::kHttp, WebTarget::kNotFound, -1},
      {"/node/", RequestKind::kHttp, WebTarget::kNotFound, -1},
      {"/node/a", RequestKind::kHttp, WebTarget::kNotFound, -1},
      {"/node/1/", RequestKind::kHttp, WebTarget::kNotFound, -1},
      {"/live/12", RequestKind::kWebSocket, WebTarget::kNotFound, -1},
      {"/../etc/passwd", RequestKind::kHttp, WebTarget::kNotFound, -1},
      {"/api/nodes/", RequestKind::kHttp, WebTarget::kNotFound, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The kind counts as much as the path: "/live" is the live wall as a WebSocket but not found
    // over plain HTTP. Node numbers are one digit, so "/node/9" is a page and "/node/10" is not.
    const WebRoute route = RouteOf(c.path, c.kind);
    EXPECT_EQ(route.target, c.target);
    // Targets without a node, and paths not found, give -1, because 0 is a real node.
    EXPECT_EQ(route.node, c.node);
  }
}

TEST(WebRoute, AdmitsTheTokenItsCookieAndThePagesOwnOriginAlone) {
  const std::string token = NewAccessToken();
  // The port is part of the name because browsers share cookies between ports of one host; two web
  // views would otherwise overwrite each other's.
  const std::string name = TokenCookieName(8080);
  const std::string cookie = name + "=" + token;
  struct Case {
    const char* what;
    std::optional<std::string> addressToken;
    std::string cookies, origin, host;
    bool upgrade;
    Admission admission;
  } cases[] = {
      {"nothing", std::nullopt, "", "", "", false, Admission::kUnauthorized},
      {"the token", token, "", "", "", false, Admission::kTakeToken},
      {"a wrong token", std::string(64, 'a'), cookie, "", "", false, Admission::kUnauthorized},
      {"an empty token", std::string(), "", "", "", false, Admission::kUnauthorized},
      {"the token cut short", token.substr(0, 63), "", "", "", false, Admission::kUnauthorized},
      {"the cookie", std::nullopt, "other=1; " + cookie + "; more=2", "", "", false, Admission::kAdmit},
      {"another port's cookie", std::nullopt, TokenCookieName(8081) + "=" + token, "", "", false,
       Admission::kUnauthorized},
      {"a wrong cookie", std::nullopt, name + "=" + std::string(64, '0'), "", "", false, Admission::kUnauthorized},
      {"a live view of its own origin", std::nullopt, cookie, "http://127.0.0.1:8080", "127.0.0.1:8080", true,
       Admission::kAdmit},
      {"a live view behind a TLS proxy", std::nullopt, cookie, "https://bbs.example.org", "bbs.example.org", true,
       Admission::kAdmit},
      {"a live view from another site", std::nullopt, cookie, "http://evil.example", "127.0.0.1:8080", true,
       Admission::kForeignOrigin},
      {"a live view from another port", std::nullopt, cookie, "http://127.0.0.1:8081", "127.0.0.1:8080", true,
       Admission::kForeignOrigin},
      {"a live view without an origin", std::nullopt, cookie, "", "127.0.0.1:8080", true, Admission::kForeignOrigin},
      {"a live view without the cookie", std::nullopt, "", "http://127.0.0.1:8080", "127.0.0.1:8080", true,
       Admission::kUnauthorized},
      {"a live view with the token", token, "", "http://127.0.0.1:8080", "127.0.0.1:8080", true,
       Admission::kUnauthorized},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WebRequest request{"/", c.addressToken, c.cookies, c.origin, c.host, c.upgrade};
    EXPECT_EQ(AdmitRequest(request, token, name), c.admission);
  }
  // HttpOnly hides the cookie from scripts in the page, and SameSite=Strict keeps the browser from
  // sending it with requests that other sites start.
  EXPECT_EQ(TokenCookie(name, "abc"), "quillbrook_8080=abc; Path=/; HttpOnly; SameSite=Strict");
}

TEST(AccessToken, IsFreshAndLongEnough) {
  const std::string first = NewAccessToken(), second = NewAccessToken();
  EXPECT_EQ(first.size(), 64u);  // 256 bits in hex
  // Hex digits need no escaping in an address or a cookie, so the token can be pasted into both as
  // it is.
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(first, second);
  EXPECT_TRUE(SameToken(first, first));
  // Two empty strings are equal yet must not match, so a missing token can never pass for a token
  // that was not set.
  EXPECT_FALSE(SameToken("", ""));
}

}  // namespace
}  // namespace quillbrook
