#pragma once
// The rules record: one on/off flag per mutator, all off by default. It travels as a plain
// key/value object in the save record and in an online match's setup; normalizeRules turns any
// stored or received value into a complete record.
#include "game/model/json.hpp"
#include "game/model/mutators.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace belvane {

struct Rules {
  bool crown = false;
  bool storm = false;
  bool traps = false;
  bool dodgeStomp = false;
  bool gold = false;
  bool dark = false;
  bool ghost = false;
  bool streak = false;
  bool pitLottery = false;
  bool king = false;
  bool moon = false;
  bool vamp = false;
  bool ice = false;
  bool pixie = false;
  bool titan = false;
  bool bounce = false;
  bool blink = false;
  bool haste = false;
  bool wind = false;
  bool phoenix = false;
  bool operator==(const Rules&) const = default;
};

// The flag of each MutatorCatalog entry, in catalogue order.
inline constexpr std::array<bool Rules::*, 20> RuleFields{
    &Rules::crown,  &Rules::storm, &Rules::traps,  &Rules::dodgeStomp, &Rules::gold,
    &Rules::dark,   &Rules::ghost, &Rules::streak, &Rules::pitLottery, &Rules::king,
    &Rules::moon,   &Rules::vamp,  &Rules::ice,    &Rules::pixie,      &Rules::titan,
    &Rules::bounce, &Rules::blink, &Rules::haste,  &Rules::wind,       &Rules::phoenix};
static_assert(RuleFields.size() == MutatorCatalog.size());

// The flag of a mutator id, or nullopt for an unknown id.
std::optional<bool> ruleValue(const Rules& rules, std::string_view id);
// Sets the flag of a mutator id; false (and nothing changed) for an unknown id.
bool setRuleValue(Rules& rules, std::string_view id, bool on);
// Every flag on or off.
void setAllRules(Rules& rules, bool on);

// Any value to a complete record: each catalogue id takes the input's value only when it is a
// boolean; everything else (non-objects, other types, unknown keys) leaves the flag off.
Rules normalizeRules(const Json& value);

// The record as a JSON object of the twenty ids in catalogue order.
Json rulesToJson(const Rules& rules);

} // namespace belvane
