// The host's own JSON text handling. Replies are written byte for byte in one fixed form:
// compact, HTML-safe (\u003c \u003e \u0026 \u2028 \u2029), invalid UTF-8 in strings as \ufffd.
// Reading keeps each member of a posted object as its raw text, so a payload is passed on with
// its bytes intact (numbers are never re-serialised) and only its white space dropped.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace belvane {

// Length of the valid UTF-8 sequence at the start of s, 0 when it is not valid there.
std::size_t utf8SequenceLength(std::string_view s);

// Appends s as a JSON string literal.
void appendJsonString(std::string& out, std::string_view s);

// Appends a valid JSON text without insignificant white space, HTML-safe, otherwise verbatim.
void appendCompactJson(std::string& out, std::string_view raw);

enum class JsonTopKind { Object, Null, Invalid };

struct JsonObjectText {
  JsonTopKind kind = JsonTopKind::Invalid;
  std::map<std::string, std::string_view> members; // decoded name -> raw value text
};

// Reads the first JSON value of text (anything after it is ignored) as an object of raw members;
// a duplicated name keeps its last value.
JsonObjectText readJsonObject(std::string_view text);

// The decoded text when raw is a JSON string literal; invalid UTF-8 and lone surrogates become
// U+FFFD.
std::optional<std::string> jsonStringValue(std::string_view raw);

} // namespace belvane
