// Request-target helpers of the router: splitting the target, percent-decoding, query values and
// the lexical cleaning of paths that the clean-path redirect compares against.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace belvane {

struct TargetParts {
  std::string path;     // percent-decoded path, always starting with "/"
  std::string rawQuery; // text after "?", as sent
};

// Origin form ("/a?b") or absolute form ("http://host/a?b"); nullopt for anything else or for a
// path with a broken percent escape.
std::optional<TargetParts> splitTarget(std::string_view target);

// Percent-decoding; plusIsSpace for query text. nullopt on a broken escape.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace);

// Query parameters by name, first value wins; pairs that cannot be decoded are left out.
std::map<std::string, std::string> parseQuery(std::string_view rawQuery);

// Lexically cleaned absolute path: no empty, "." or ".." elements; a trailing "/" is kept.
std::string cleanPath(std::string_view path);

// A decoded path escaped again for a Location header.
std::string escapePath(std::string_view path);

} // namespace belvane
