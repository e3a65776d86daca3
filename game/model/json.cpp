#include "game/model/json.hpp"

#include <cmath>

namespace belvane {

Json parseJson(std::string_view text) {
  return Json::parse(text.begin(), text.end(), nullptr, false);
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
