// The JSON writer's escaping and the reader's raw members, at the level of single strings.
#include "host/json_text.hpp"

#include <gtest/gtest.h>
#include <string>

namespace belvane {
namespace {

// Checks JSON text in both directions. Writing goes through appendJsonString and
// appendCompactJson, which append to a string the caller owns; reading goes through
// readJsonObject, which hands back members as raw text, and jsonStringValue, which decodes one
// such raw string. The raw text keeps its quotes, so a member found by the one can be passed to
// the other. The tests share no state.
TEST(JsonText, StringEscapes) {
  const struct {
    // A std::string, so the row that begins with a zero byte can carry its length of 4; taken from
    // a bare literal it would be empty.
    std::string in;
    std::string out;
  } cases[] = {
      {"plain", R"("plain")"},
      {"<>&", R"("\u003c\u003e\u0026")"},
      {"\"\\/", R"("\"\\/")"},
      {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
      {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
      {"\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xAA", "\"\\u2028\\u2029\xE2\x80\xAA\""},
      {"caf\xC3\xA9 \xF0\x9F\x8E\xAF", "\"caf\xC3\xA9 \xF0\x9F\x8E\xAF\""},
      {"\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""}, // a real U+FFFD stays as it is
      {"\xFF", R"("\ufffd")"},
      {"a\xC3", R"("a\ufffd")"},                             // cut sequence
      {"\xC0\xAF", R"("\ufffd\ufffd")"},                     // overlong
      {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},           // surrogate
      {"\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"}, // above U+10FFFF
  };
  for (const auto& c : cases) {
    std::string out;
    appendJsonString(out, c.in);
    EXPECT_EQ(out, c.out);
  }
}

TEST(JsonText, DecodesStringsLikeTheWriterExpects) {
  const struct {
    std::string raw;
    // No value means the raw text is not exactly one string: a space after the closing quote is
    // enough.
    std::optional<std::string> value;
  } cases[] = {
      {R"("a\"b\\c\/d")", "a\"b\\c/d"},
      {R"("\u00e9\u20AC")", "\xC3\xA9\xE2\x82\xAC"},
      {R"("\ud83c\udfaf")", "\xF0\x9F\x8E\xAF"},
      {R"("\ud83c x")", "\xEF\xBF\xBD x"}, // lone surrogate
      {R"("\udfaf")", "\xEF\xBF\xBD"},
      {"\"\xFF\"", "\xEF\xBF\xBD"},
      {R"("\x")", std::nullopt},
      {R"("\u12")", std::nullopt},
      {"\"a\nb\"", std::nullopt},
      {"12", std::nullopt},
      {R"("a" )", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(jsonStringValue(c.raw), c.value) << c.raw;
}

TEST(JsonText, ReadsTopLevelObjects) {
  const struct {
    const char* text;
    // The kind covers the leading value only, so "nullx" is Null, while an error inside the object
    // makes it Invalid.
    JsonTopKind kind;
  } cases[] = {
      {"{}", JsonTopKind::Object},
      {" {\"a\":[{\"b\":[[]]},1.5e-3,true]} x", JsonTopKind::Object},
      {"null", JsonTopKind::Null},
      {"nullx", JsonTopKind::Null},
      {"nul", JsonTopKind::Invalid},
      {"", JsonTopKind::Invalid},
      {"[1]", JsonTopKind::Invalid},
      {"{\"a\":}", JsonTopKind::Invalid},
      {"{\"a\":1,}", JsonTopKind::Invalid},
      {"{\"a\" 1}", JsonTopKind::Invalid},
      {"{\"a\":[1,]}", JsonTopKind::Invalid},
      {"{\"a\":[1}", JsonTopKind::Invalid},
      {"{\"a\":-}", JsonTopKind::Invalid},
      {"{\"a\":1.}", JsonTopKind::Invalid},
      {"{\"a\":1e}", JsonTopKind::Invalid},
      {"{\"a\":tru}", JsonTopKind::Invalid},
      {"{a:1}", JsonTopKind::Invalid},
  };
  for (const auto& c : cases) EXPECT_EQ(readJsonObject(c.text).kind, c.kind) << c.text;

  const auto members = readJsonObject(R"({"x" : [ 1, {"y":2} ] ,"s":"t"})").members;
  ASSERT_EQ(members.size(), 2u);
  // Spaces inside the raw value stay; those around it are dropped.
  EXPECT_EQ(members.at("x"), R"([ 1, {"y":2} ])");
  EXPECT_EQ(members.at("s"), R"("t")");
}

TEST(JsonText, DeepNestingNeedsNoRecursion) {
  const std::string deep = "{\"p\":" + std::string(200000, '[') + std::string(200000, ']') + "}";
  EXPECT_EQ(readJsonObject(deep).kind, JsonTopKind::Object);
  // Without the closing brackets the same depth must end as Invalid.
  EXPECT_EQ(readJsonObject("{\"p\":" + std::string(200000, '[') + "}").kind, JsonTopKind::Invalid);
}

TEST(JsonText, CompactKeepsStringsAndNumbers) {
  std::string out;
  appendCompactJson(out, " { \"a b\" : \"x \\\" y\\\\\" ,\t\"n\" :\r\n 1E+2 } ");
  EXPECT_EQ(out, R"({"a b":"x \" y\\","n":1E+2})");
}

} // namespace
} // namespace belvane
