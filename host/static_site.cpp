/*
 * Maps a clean URL path to a file of the web root and builds the reply for it. serve settles the
 * name first, through the page fallback and the redirects, and serveFile then picks the bytes: a
 * compressed form, the whole file or one range. Compression and ranges exclude each other, since a
 * coded form is considered only when the request has no Range header. parseByteRange only judges
 * the header against the size; serveFile turns its verdict into 200, 206 or 416.
 */
#include "host/static_site.hpp"

#include "host/content_coding.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace belvane {

namespace {

// Named because serveFile compares a file's type with it to decide on the download header.
constexpr std::string_view kProgramType = "application/vnd.microsoft.portable-executable";

// The compressed forms the build makes, best first.
constexpr std::array<std::string_view, 2> kCodings{"br", "gzip"};

// Extensions must be lower case here, because contentTypeFor lowers the file's extension before
// comparing.
constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kTypes{{
    {".html", "text/html; charset=utf-8"},
    {".htm", "text/html; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".webmanifest", "application/manifest+json"},
    {".wasm", "application/wasm"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".webp", "image/webp"},
    {".ico", "image/x-icon"},
    {".wav", "audio/wav"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".txt", "text/plain; charset=utf-8"},
    {".xml", "text/xml; charset=utf-8"},
    {".exe", kProgramType},
}};

std::optional<std::uint64_t> decimal(std::string_view text) {
  // Nineteen digits always fit in 64 bits, so the loop cannot overflow; longer numbers count as
  // malformed.
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

std::string_view trimSpace(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Programs are saved, never shown: "attachment", under the file's own name when that name
// needs no quoting.
std::string attachmentFor(std::string_view fileName) {
  // Without a slash, rfind gives npos and npos + 1 wraps to 0, which keeps the whole name.
  const std::string_view base = fileName.substr(fileName.rfind('/') + 1);
  const bool plain = std::all_of(base.begin(), base.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '-' || c == '_';
  });
  return plain ? "attachment; filename=\"" + std::string(base) + "\"" : "attachment";
}

HttpReply redirect(std::string location, std::string_view rawQuery) {
  HttpReply reply;
  reply.status = 301;
  if (!rawQuery.empty()) {
    location += '?';
    location += rawQuery;
  }
  reply.setHeader("Location", location);
  return reply;
}

} // namespace

std::string_view contentTypeFor(std::string_view fileName) {
  const std::size_t slash = fileName.rfind('/');
  const std::size_t dot = fileName.rfind('.');
  // A dot before the last slash belongs to a folder: "v1.2/readme" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return "application/octet-stream";
  }
  std::string extension(fileName.substr(dot));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [ext, type] : kTypes) {
    if (ext == extension) return type;
  }
  return "application/octet-stream";
}

// With a size of 1000, "bytes=0-499" gives start 0 and length 500, "bytes=900-" gives 900 and 100,
// and "bytes=-200" gives 800 and 200. Ranges that select nothing are skipped rather than treated
// as malformed, and the counts after the loop decide the result.
ByteRange parseByteRange(std::string_view header, std::uint64_t size) {
  constexpr std::string_view kUnit = "bytes=";
  if (!header.starts_with(kUnit)) return {};
  const std::string_view parts = header.substr(kUnit.size());
  ByteRange found;
  int satisfiable = 0;
  bool any = false;
  std::size_t pos = 0;
  while (pos <= parts.size()) {
    std::size_t comma = parts.find(',', pos);
    if (comma == std::string_view::npos) comma = parts.size();
    const std::string_view part = trimSpace(parts.substr(pos, comma - pos));
    // On the last piece comma equals parts.size(), so pos ends one past it and the loop stops.
    pos = comma + 1;
    // Empty pieces between commas are allowed, but a header made only of them leaves any false and
    // is ignored.
    if (part.empty()) continue;
    any = true;
    const std::size_t dash = part.find('-');
    if (dash == std::string_view::npos) return {};
    const std::string_view first = trimSpace(part.substr(0, dash));
    const std::string_view last = trimSpace(part.substr(dash + 1));
    ByteRange range{ByteRange::Kind::Part, 0, 0};
    if (first.empty()) {
      const auto suffix = decimal(last);
      if (!suffix) return {};
      if (*suffix == 0 || size == 0) continue; // selects nothing
      range.length = std::min(*suffix, size);
      range.start = size - range.length;
    } else {
      const auto start = decimal(first);
      if (!start) return {};
      if (*start >= size) continue; // starts past the end
      // Cannot wrap for an empty file: start is below size here, so size is at least 1.
      std::uint64_t end = size - 1;
      if (!last.empty()) {
        const auto lastByte = decimal(last);
        // A reversed range such as "5-2" makes the whole header malformed, while an end past the
        // file is merely cut to its last byte.
        if (!lastByte || *lastByte < *start) return {};
        end = std::min(end, *lastByte);
      }
      range.start = *start;
      range.length = end - *start + 1;
    }
    found = range;
    ++satisfiable;
  }
  if (!any) return {};
  if (satisfiable == 0) return {ByteRange::Kind::Unsatisfiable, 0, 0};
  // Only ranges that select something count: at size 1000, "bytes=0-1,5000-" still gives the part
  // 0-1.
  if (satisfiable > 1) return {};
  return found;
}

HttpReply StaticSite::serve(const HttpRequest& request, std::string_view path,
                            std::string_view rawQuery) const {
  // The path must start with a slash; an empty one would make substr throw.
  std::string_view name = path.substr(1);
  if (name.empty()) name = "index.html";
  // Done before the redirects, so "/nosuch/index.html" gets the page itself instead of a redirect
  // to a folder that does not exist.
  if (root_.lookup(name) == WebRoot::Kind::Missing) path = "/";

  // The browser resolves "./" against the request, so "/docs/index.html" leads to "/docs/".
  if (path.ends_with("/index.html")) return redirect("./", rawQuery);
  if (path == "/") return serveFile(request, "index.html", root_.file("index.html"));
  name = path.substr(1);
  if (root_.lookup(name) == WebRoot::Kind::Folder) {
    const std::string_view base = name.substr(name.rfind('/') + 1);
    // The target is relative to the parent folder: "/a/b" answers "b/", which resolves to "/a/b/".
    return redirect(std::string(base) + "/", rawQuery);
  }
  return serveFile(request, name, root_.file(name));
}

HttpReply StaticSite::serveFile(const HttpRequest& request, std::string_view name,
                                std::string_view data) const {
  HttpReply reply;
  reply.setHeader("Accept-Ranges", "bytes");
  const std::string_view type = contentTypeFor(name);
  reply.setHeader("Content-Type", type);
  if (type == kProgramType) reply.setHeader("Content-Disposition", attachmentFor(name));
  reply.fromFile = true;
  reply.fileBody = data;
  reply.headOnly = request.method == "HEAD";
  if (root_.hasEncodings(name)) {
    reply.setHeader("Vary", "Accept-Encoding");
    // A byte range always counts in the file as it is, so a request that names one gets that.
    if (request.range.empty()) {
      std::array<std::string_view, kCodings.size()> available;
      std::size_t count = 0;
      for (const std::string_view coding : kCodings) {
        // Only the forms this file has are offered, still best first.
        if (root_.encoded(name, coding)) available[count++] = coding;
      }
      const std::string_view coding =
          chooseCoding(request.acceptEncoding, request.hasAcceptEncoding,
                       std::span<const std::string_view>(available.data(), count));
      if (!coding.empty()) {
        reply.setHeader("Content-Encoding", coding);
        // The dereference relies on chooseCoding returning one of the codings it was offered.
        reply.fileBody = *root_.encoded(name, coding);
        return reply;
      }
    }
  }
  const bool rangeable = request.method == "GET" || request.method == "HEAD";
  // If-Range makes the range conditional on a validator; none is set here that it could match, so
  // the whole file goes out.
  if (!rangeable || request.range.empty() || request.hasIfRange) return reply;

  const ByteRange range = parseByteRange(request.range, data.size());
  if (range.kind == ByteRange::Kind::Unsatisfiable) {
    setPlainError(reply, 416, "invalid range: failed to overlap");
    reply.headOnly = request.method == "HEAD";
    // The star form tells the client the real size, so it can ask again within it.
    reply.setHeader("Content-Range", "bytes */" + std::to_string(data.size()));
  } else if (range.kind == ByteRange::Kind::Part) {
    reply.status = 206;
    reply.fileBody = data.substr(range.start, range.length);
    // The header names the last byte, not the length: the last 200 of 1000 bytes read "bytes
    // 800-999/1000". A part has at least one byte, so the subtraction cannot wrap.
    reply.setHeader("Content-Range", "bytes " + std::to_string(range.start) + "-" +
                                         std::to_string(range.start + range.length - 1) + "/" +
                                         std::to_string(data.size()));
  }
  return reply;
}

} // namespace belvane
