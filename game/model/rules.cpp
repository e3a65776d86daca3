/*
 * Reads and writes the flags by id through two parallel tables: the position of an id in
 * MutatorCatalog selects the member pointer in RuleFields. Both lists must keep the same order,
 * because the static_assert compares only their lengths.
 */
#include "game/model/rules.hpp"

namespace belvane {

namespace {
int fieldIndex(std::string_view id) {
  for (std::size_t i = 0; i < MutatorCatalog.size(); ++i) {
    if (MutatorCatalog[i].id == id) return static_cast<int>(i);
  }
  return -1;
}
} // namespace

std::optional<bool> ruleValue(const Rules& rules, std::string_view id) {
  const int i = fieldIndex(id);
  if (i < 0) return std::nullopt;
  // For "traps" the index is 2, and RuleFields[2] is &Rules::traps.
  return rules.*RuleFields[static_cast<std::size_t>(i)];
}

bool setRuleValue(Rules& rules, std::string_view id, bool on) {
  const int i = fieldIndex(id);
  if (i < 0) return false;
  rules.*RuleFields[static_cast<std::size_t>(i)] = on;
  return true;
}

void setAllRules(Rules& rules, bool on) {
  for (bool Rules::*field : RuleFields) rules.*field = on;
}

Rules normalizeRules(const Json& value) {
  Rules rules;
  if (!value.is_object()) return rules;
  for (std::size_t i = 0; i < MutatorCatalog.size(); ++i) {
    // The catalogue drives the loop, so unknown keys in the input are simply not looked at.
    const Json* v = jsonMember(value, MutatorCatalog[i].id);
    if (v && v->is_boolean()) rules.*RuleFields[i] = v->get<bool>();
  }
  return rules;
}

Json rulesToJson(const Rules& rules) {
  Json out = Json::object();
  for (std::size_t i = 0; i < MutatorCatalog.size(); ++i) {
    out[std::string(MutatorCatalog[i].id)] = rules.*RuleFields[i];
  }
  return out;
}

} // namespace belvane
