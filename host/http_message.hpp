// Socket-free request and reply records. The HTTP server fills an HttpRequest from the wire and
// writes an HttpReply back; every route in between works on these records only, so the routes
// are tested without a socket.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace belvane {

struct HttpRequest {
  std::string method;      // method token exactly as sent ("GET", "BREW")
  std::string target;      // raw request target ("/api/rtc?room=bv12345")
  std::string range;       // Range header, empty when absent
  bool hasIfRange = false; // an If-Range header was sent
  std::string body;
  std::string acceptEncoding = {}; // Accept-Encoding header
  bool hasAcceptEncoding = false;  // the header was sent (an empty one accepts identity only)
  std::string authorization = {};  // Authorization header
  std::string remoteAddress = {};  // the client's address, as text
};

struct HttpReply {
  unsigned status = 200;
  std::vector<std::pair<std::string, std::string>> headers; // in sending order
  std::string body;                                         // generated body
  std::string_view fileBody; // body that lives in the web root (used when fromFile)
  bool fromFile = false;
  bool headOnly = false; // HEAD: headers as for GET, Content-Length of the body, no body bytes

  std::string_view content() const { return fromFile ? fileBody : std::string_view(body); }
  // Value of a header, empty when absent (names compared case-insensitively).
  std::string_view header(std::string_view name) const;
  void setHeader(std::string_view name, std::string_view value);
  void removeHeader(std::string_view name);
};

// The plain error reply of the HTTP layer: text/plain, nosniff, the text plus a newline. Headers
// already set on the reply (Cache-Control) stay.
void setPlainError(HttpReply& reply, unsigned status, std::string_view text);

} // namespace belvane
