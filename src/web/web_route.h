#pragma once
// What a request to the web view asks for, and whether it may have it: the
// token, its cookie and the page's own origin decide before anything of a
// node is shown.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillbrook {

enum class WebTarget {
  kWall,        // "/": every node
  kNodePage,    // "/node/N"
  kScript,      // "/quillbrook.js"
  kStyle,       // "/quillbrook.css"
  kNodesJson,   // "/api/nodes"
  kLiveWall,    // WebSocket "/live": every node's screen
  kLiveNode,    // WebSocket "/live/N": node N's screen, and its keys
  kNotFound,
};

struct WebRoute {
  WebTarget target = WebTarget::kNotFound;
  int node = -1;  // for the node page and its live view
};
// A plain HTTP request, or one that asks for a WebSocket upgrade.
enum class RequestKind : uint8_t { kHttp, kWebSocket };
// The path without its query.
WebRoute RouteOf(std::string_view path, RequestKind kind);

struct WebRequest {
  std::string path;                  // without the query
  std::optional<std::string> token;  // ?token=... in the address
  std::string cookies;               // the Cookie header
  std::string origin;                // the Origin header
  std::string host;                  // the Host header
  bool upgrade = false;              // a WebSocket upgrade
};

enum class Admission {
  kAdmit,
  kTakeToken,     // the right token in the address: set the cookie, then the address without it
  kUnauthorized,  // 401: no token, or a wrong one
  kForeignOrigin, // 403: a WebSocket from a page that is not ours
};

// The cookie that holds the token is named after the port, so that two
// monitors on one machine do not overwrite each other's.
std::string TokenCookieName(unsigned port);

Admission AdmitRequest(const WebRequest& request, std::string_view token, std::string_view cookieName);

// "Set-Cookie" value for the token.
std::string TokenCookie(std::string_view cookieName, std::string_view token);

}  // namespace quillbrook
