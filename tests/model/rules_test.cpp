// The rules record: normalisation of any value and lookups by mutator id.
#include "game/model/rules.hpp"

#include <gtest/gtest.h>

namespace belvane {
namespace {

// Checks that loose JSON becomes a complete rules record, and that catalogue ids, the field
// pointers in RuleFields and the JSON form agree. The helper counts the fields that are on by
// walking RuleFields, which lets the tests notice a flag set by mistake.
int onCount(const Rules& r) {
  int n = 0;
  for (bool Rules::*f : RuleFields) n += r.*f;
  return n;
}

TEST(NormalizeRules, AnyValueGivesACompleteRecord) {
  struct Case {
    const char* text;
    int on;
  };
  // Only a JSON true under a known id counts: text, the number 1 and the unknown id laser switch
  // nothing on.
  const Case cases[] = {
      {"null", 0},
      {"5", 0},
      {"[true, true]", 0},
      {"\"crown\"", 0},
      {R"({"storm": "yes", "crown": 1, "moon": "true", "laser": true})", 0},
      {R"({"storm": true, "phoenix": true, "wind": false})", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(onCount(normalizeRules(parseJson(c.text))), c.on) << c.text;

  Json all = Json::object();
  for (const MutatorInfo& m : MutatorCatalog) all[std::string(m.id)] = true;
  EXPECT_EQ(onCount(normalizeRules(all)), 20);
}

TEST(Rules, FieldsFollowTheCatalogue) {
  for (std::size_t i = 0; i < MutatorCatalog.size(); ++i) {
    Rules r;
    ASSERT_TRUE(setRuleValue(r, MutatorCatalog[i].id, true));
    EXPECT_TRUE(r.*RuleFields[i]) << MutatorCatalog[i].id;
    EXPECT_EQ(onCount(r), 1);
    EXPECT_EQ(ruleValue(r, MutatorCatalog[i].id), true);
    const Json j = rulesToJson(r);
    // The first key is crown whichever rule is on, so rules that are off are written too.
    EXPECT_EQ(j.begin().key(), "crown");
    EXPECT_EQ(normalizeRules(j), r);
  }
  Rules r;
  EXPECT_FALSE(setRuleValue(r, "laser", true));
  EXPECT_EQ(ruleValue(r, "laser"), std::nullopt);
  setAllRules(r, true);
  EXPECT_EQ(onCount(r), 20);
  EXPECT_TRUE(r.pitLottery);
  EXPECT_EQ(findMutator("pitLottery")->name, "Pit lottery");
  EXPECT_EQ(findMutator("nope"), nullptr);
}

} // namespace
} // namespace belvane
