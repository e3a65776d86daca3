#include "game/model/json.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace belvane {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of a "\uXXXX" escape starting at `at`, or -1.
long escapedUnit(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  long unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const int digit = hexDigit(text[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool isHighSurrogate(long unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(long unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// One pass over JSON text before parsing: measures the nesting and rewrites what the parser
// would reject but a browser reads (see parseJson). False when the text nests too deep; else
// `repaired` holds the rewritten text, or stays empty when the text needs no change.
bool prepareJsonText(std::string_view text, std::string& repaired) {
  std::size_t copied = 0;
  const auto replace = [&](std::size_t from, std::size_t to, std::string_view with) {
    repaired.append(text.substr(copied, from - copied));
    repaired.append(with);
    copied = to;
  };
  std::size_t depth = 0;
  bool inString = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (inString) {
      if (c == '"') {
        inString = false;
      } else if (c == '\\') {
        const long unit = escapedUnit(text, i);
        if (isHighSurrogate(unit) && isLowSurrogate(escapedUnit(text, i + 6))) {
          i += 12;
          continue;
        }
        if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
          replace(i, i + 6, "\\ufffd");
          i += 6;
          continue;
        }
        i += 2;
        continue;
      }
      ++i;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > MaxJsonDepth) return false;
    } else if (c == ']' || c == '}') {
      if (depth > 0) --depth;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      std::size_t end = i;
      bool exponent = false;
      while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) ||
                                   std::strchr("+-.eE", text[end]) != nullptr)) {
        exponent = exponent || text[end] == 'e' || text[end] == 'E';
        ++end;
      }
      // Only an exponent or some 309 digits reach beyond the double range.
      if (exponent || end - i > 308) {
        const std::string number(text.substr(i, end - i));
        const double value = std::strtod(number.c_str(), nullptr);
        if (std::isinf(value)) {
          replace(i, end, value < 0 ? "-1.7976931348623157e308" : "1.7976931348623157e308");
        }
      }
      i = end;
      continue;
    }
    ++i;
  }
  if (copied > 0) repaired.append(text.substr(copied));
  return true;
}

} // namespace

Json parseJson(std::string_view text) {
  std::string repaired;
  if (text.size() > MaxJsonBytes || !prepareJsonText(text, repaired)) {
    return Json(Json::value_t::discarded);
  }
  const std::string_view input = repaired.empty() ? text : std::string_view(repaired);
  return Json::parse(input.begin(), input.end(), nullptr, false);
}

std::string dumpJson(const Json& value, int indent) {
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

Json jsonNumber(double value) {
  // 2^53: every whole double below it is exact as a 64-bit integer.
  constexpr double exactLimit = 9007199254740992.0;
  if (std::isfinite(value) && std::trunc(value) == value && std::abs(value) < exactLimit) {
    if (value == 0) return 0; // also -0, which JSON writers print as 0
    return static_cast<std::int64_t>(value);
  }
  if (!std::isfinite(value)) return nullptr; // JSON has no NaN or infinity
  return value;
}

std::optional<double> jsonDouble(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  return value.get<double>();
}

const Json* jsonMember(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  if (it == object.end()) return nullptr;
  return &*it;
}

} // namespace belvane
