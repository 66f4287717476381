#include "web/web_route.h"

#include "web/access_token.h"

namespace quillbrook {

namespace {

// "N" of "/node/N" or "/live/N": one digit, as the nodes are numbered.
int NodeDigit(std::string_view rest) {
  if (rest.size() != 1 || rest[0] < '0' || rest[0] > '9') return -1;
  return rest[0] - '0';
}

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// The Origin "http://HOST" or "https://HOST" (a TLS proxy in front) whose
// HOST is the one the request went to.
bool OwnOrigin(std::string_view origin, std::string_view host) {
  if (host.empty()) return false;
  for (std::string_view scheme : {"http://", "https://"}) {
    if (StartsWith(origin, scheme) && origin.substr(scheme.size()) == host) return true;
  }
  return false;
}

}  // namespace

WebRoute RouteOf(std::string_view path, RequestKind kind) {
  if (kind == RequestKind::kWebSocket) {
    if (path == "/live") return {WebTarget::kLiveWall, -1};
    if (StartsWith(path, "/live/")) {
      const int node = NodeDigit(path.substr(6));
      if (node >= 0) return {WebTarget::kLiveNode, node};
    }
    return {};
  }
  if (path == "/") return {WebTarget::kWall, -1};
  if (path == "/quillbrook.js") return {WebTarget::kScript, -1};
  if (path == "/quillbrook.css") return {WebTarget::kStyle, -1};
  if (path == "/api/nodes") return {WebTarget::kNodesJson, -1};
  if (StartsWith(path, "/node/")) {
    const int node = NodeDigit(path.substr(6));
    if (node >= 0) return {WebTarget::kNodePage, node};
  }
  return {};
}

std::string TokenCookieName(unsigned port) { return "quillbrook_" + std::to_string(port); }

Admission AdmitRequest(const WebRequest& request, std::string_view token, std::string_view cookieName) {
  if (request.token) {
    // A WebSocket carries no token in its address: the page's cookie is its key.
    if (request.upgrade || !SameToken(*request.token, token)) return Admission::kUnauthorized;
    return Admission::kTakeToken;
  }
  if (!SameToken(CookieValue(request.cookies, cookieName), token)) return Admission::kUnauthorized;
  if (request.upgrade && !OwnOrigin(request.origin, request.host)) return Admission::kForeignOrigin;
  return Admission::kAdmit;
}

std::string TokenCookie(std::string_view cookieName, std::string_view token) {
  return std::string(cookieName) + "=" + std::string(token) + "; Path=/; HttpOnly; SameSite=Strict";
}

}  // namespace quillbrook
