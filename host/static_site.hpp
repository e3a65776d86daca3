// The static route: every path that is not an API route is answered from the mounted web root.
// Paths that name nothing fall back to the page document (the client routes on its own), so this
// route never answers "not found"; folders are redirected or answered with the page, never listed.
// A file the build compressed goes out in the coding the browser prefers (Content-Encoding, and
// Vary: Accept-Encoding on every reply of that file); a byte range is always one of the file as
// it is. No reply carries caching headers: the compiled-in files have no time.
#pragma once

#include "host/http_message.hpp"
#include "host/web_root.hpp"

#include <cstdint>
#include <string_view>

namespace belvane {

// Content-Type by file extension; application/octet-stream when unknown.
std::string_view contentTypeFor(std::string_view fileName);

struct ByteRange {
  enum class Kind { Whole, Part, Unsatisfiable };
  Kind kind = Kind::Whole;
  std::uint64_t start = 0;
  std::uint64_t length = 0;
};

// One "bytes=" range against a body of size bytes. Malformed headers, and several ranges, give
// Whole (the range is ignored, as a server may).
ByteRange parseByteRange(std::string_view header, std::uint64_t size);

class StaticSite {
public:
  explicit StaticSite(const WebRoot& root) : root_(root) {}

  // path: the request's decoded, already clean path; rawQuery is kept on redirects.
  HttpReply serve(const HttpRequest& request, std::string_view path,
                  std::string_view rawQuery) const;

private:
  HttpReply serveFile(const HttpRequest& request, std::string_view name,
                      std::string_view data) const;

  const WebRoot& root_;
};

} // namespace belvane
