/*
 * Turns a raw request target into a decoded path plus undecoded query text, and cleans or
 * re-escapes such paths. splitTarget cuts at the first "?" before it decodes, so an escaped "%3F"
 * stays part of the path. The query stays encoded until parseQuery has cut it at "&" and "=", for
 * the same reason. cleanPath and escapePath expect text that is already decoded. The functions
 * share no state; a broken escape comes back as nullopt, or as a dropped pair in parseQuery.
 */
#include "host/url_path.hpp"

#include <vector>

namespace belvane {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

} // namespace

std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // Both digits must exist before they are read: in "%4" i + 2 is 2, the size of the text, so
      // it is refused.
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = hexDigit(text[i + 1]);
      const int lo = hexDigit(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (c == '+' && plusIsSpace) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<TargetParts> splitTarget(std::string_view target) {
  if (!target.starts_with('/')) {
    const std::size_t scheme = target.find("://");
    if (scheme == std::string_view::npos || scheme == 0) return std::nullopt;
    const std::size_t pathStart = target.find_first_of("/?", scheme + 3);
    target = pathStart == std::string_view::npos ? std::string_view() : target.substr(pathStart);
  }
  TargetParts parts;
  const std::size_t question = target.find('?');
  std::string_view rawPath = target.substr(0, question);
  if (question != std::string_view::npos) parts.rawQuery = std::string(target.substr(question + 1));
  auto path = percentDecode(rawPath, false);
  if (!path) return std::nullopt;
  parts.path = path->empty() ? "/" : std::move(*path);
  return parts;
}

std::map<std::string, std::string> parseQuery(std::string_view rawQuery) {
  std::map<std::string, std::string> values;
  while (!rawQuery.empty()) {
    const std::size_t amp = rawQuery.find('&');
    const std::string_view pair = rawQuery.substr(0, amp);
    rawQuery = amp == std::string_view::npos ? std::string_view() : rawQuery.substr(amp + 1);
    // The test for ";" runs on the encoded pair, so an escaped "%3B" passes and is decoded into
    // the key or value.
    if (pair.empty() || pair.find(';') != std::string_view::npos) continue;
    const std::size_t eq = pair.find('=');
    auto key = percentDecode(pair.substr(0, eq), true);
    // Only the first "=" separates, so "a=b=c" gives "b=c"; a pair without "=" is all key with an
    // empty value.
    auto value = percentDecode(eq == std::string_view::npos ? "" : pair.substr(eq + 1), true);
    if (!key || !value) continue;
    values.emplace(std::move(*key), std::move(*value));
  }
  return values;
}

std::string cleanPath(std::string_view path) {
  std::vector<std::string_view> kept;
  std::size_t start = 0;
  // start may equal the size, as after a trailing "/"; that last round sees an empty element and
  // then moves start past the end.
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view element = path.substr(start, slash - start);
    if (element == "..") {
      // With nothing left to drop, ".." is ignored, so "/a/../../b" gives "/b" and the result
      // cannot climb above the root.
      if (!kept.empty()) kept.pop_back();
    } else if (!element.empty() && element != ".") {
      kept.push_back(element);
    }
    start = slash + 1;
  }
  std::string out;
  for (const auto element : kept) {
    out += '/';
    out += element;
  }
  if (out.empty()) return "/";
  if (path.ends_with('/')) out += '/';
  return out;
}

std::string escapePath(std::string_view path) {
  static constexpr std::string_view kKeep = "-_.~$&+,/:;=@";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : path) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alnum || kKeep.find(c) != std::string_view::npos) {
      out += c;
    } else {
      // char may be signed; without the cast a byte such as 0xE9 could shift to a negative index
      // into kHex.
      const auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

} // namespace belvane
