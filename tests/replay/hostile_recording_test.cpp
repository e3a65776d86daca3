// Recordings from outside are refused whole, with a message a player can read, when they are
// cut short, too large, of another version, damaged, or hold values no match can have; a good
// recording survives its text form unchanged.
#include "game/model/core_info.hpp"
#include "game/model/json.hpp"
#include "game/replay/match_recorder.hpp"
#include "tools/sim/match_runner.hpp"

#include <functional>
#include <gtest/gtest.h>

namespace belvane::test {
namespace {

// Plays one local duel of three on a fixed map with the fixed seed 21 and returns its recording.
// The tests damage copies of this, so it has to be a recording that the parser accepts as it is.
// The final dereference relies on the recorder holding a finished recording once runMatch returns.
MatchRecording sample() {
  RunOptions o;
  o.mode = Mode::DuelLocal;
  o.fighters = 3;
  o.map = "crystal";
  o.maxTicks = 900;
  MatchRecorder recorder;
  runMatch(o, 21, {}, &recorder);
  return *recorder.finished();
}

// The bytes of a recording whose setup JSON was changed by `edit`.
std::string withSetup(const MatchRecording& r, const std::function<void(Json&)>& edit) {
  const std::string bytes = recordingBytes(r);
  // Magic, format, then the setup's length as a varint and the setup.
  std::size_t pos = 5;
  std::size_t size = 0;
  // The length comes in groups of seven bits, lowest group first, and a set high bit means another
  // byte follows. The bytes 0xAC 0x02 give 44 + (2 << 7) = 300. The loop has no end check, so it
  // needs intact output of recordingBytes. Afterwards pos stands on the first byte of the setup.
  for (int shift = 0;; shift += 7) {
    const auto b = static_cast<unsigned char>(bytes[pos++]);
    size |= static_cast<std::size_t>(b & 0x7f) << shift;
    if (!(b & 0x80)) break;
  }
  Json setup = parseJson(bytes.substr(pos, size));
  edit(setup);
  const std::string text = dumpJson(setup);
  std::string out = bytes.substr(0, 5);
  // An edit may change the setup's length, so the length is written anew; with the old one the
  // reader would split setup and inputs at the wrong byte. 300 becomes 0xAC, then 0x02, and a
  // length of zero would still write one byte.
  for (std::size_t v = text.size();; v >>= 7) {
    out.push_back(static_cast<char>((v & 0x7f) | (v >= 0x80 ? 0x80 : 0)));
    if (v < 0x80) break;
  }
  // pos and size still describe the old setup, so this appends everything behind it unchanged.
  return out + text + bytes.substr(pos + size);
}

TEST(HostileRecording, AGoodRecordingSurvivesItsTextForm) {
  const MatchRecording r = sample();
  // The added spaces and newline check that whitespace around a pasted text is tolerated.
  const ParsedRecording parsed = parseRecordingText("  " + recordingText(r) + "\n");
  // This must be an ASSERT, since the next line dereferences the recording.
  ASSERT_TRUE(parsed.recording) << parsed.error;
  EXPECT_EQ(*parsed.recording, r);
}

TEST(HostileRecording, IsRefusedWithAReason) {
  const MatchRecording r = sample();
  const std::string good = recordingBytes(r);
  // bytes is a std::string because recordings contain zero bytes, which would end a C string
  // early.
  struct Case {
    const char* name;
    std::string bytes;
    const char* says; // a part of the message
  };
  std::vector<Case> cases = {
      {"empty", "", "not a Belvane recording"},
      {"another file", "PK\x03\x04 zipped", "not a Belvane recording"},
      {"format of another version",
       [&] {
         // Index 4 is the format byte, the last of the five before the setup's length. The magic
         // stays intact, so the refusal has to name the version.
         std::string b = good;
         b[4] = 2;
         return b;
       }(),
       "another version"},
      {"too large", good + std::string(MaxRecordingBytes, '\0'), "too large"},
      {"setup cut", good.substr(0, 40), "cut short"},
      {"inputs cut", good.substr(0, good.size() - 3), "cut short"},
      {"trailing bytes", good + "xx", "cut short"},
      {"core of another version", withSetup(r, [](Json& j) { j["core"] = "belvane-core 0"; }),
       "another version"},
      {"setup not JSON",
       [&] {
         std::string b = good;
         // A setup of 128 to 16383 bytes has a two-byte length at indexes 5 and 6, so index 7 is
         // its first character.
         b[7] = '#';
         return b;
       }(),
       "damaged"},
      {"unknown mode", withSetup(r, [](Json& j) { j["mode"] = "chess"; }), "\"mode\""},
      {"difficulty out of range", withSetup(r, [](Json& j) { j["difficulty"] = 99; }),
       "\"difficulty\""},
      {"fighters as text", withSetup(r, [](Json& j) { j["fighters"] = "4"; }), "\"fighters\""},
      {"missing seed", withSetup(r, [](Json& j) { j.erase("seed"); }), "lacks its \"seed\""},
      {"seed not hex", withSetup(r, [](Json& j) { j["seed"] = "zzzzzzzzzzzzzzzz"; }), "\"seed\""},
      {"unknown arrow",
       withSetup(r,
                 [](Json& j) {
                   j["unlocked"] = {"bolt", "nuke"};
                 }),
       "\"unlocked\""},
      {"unknown built-in arena", withSetup(r, [](Json& j) { j["map"] = "atlantis"; }),
       "\"atlantis\" is unknown"},
      {"arena not an arena",
       withSetup(r,
                 [](Json& j) {
                   j["arena"] = {{"platforms", 3}};
                 }),
       "arena is damaged"},
      {"online but not a host", withSetup(r, [](Json& j) { j["net"] = "guest"; }), "\"net\""},
      {"endless time", withSetup(r, [](Json& j) { j["carried"]["time"] = 1e300; }), "\"time\""},
      {"more steps than inputs run",
       withSetup(r,
                 [&](Json& j) {
                   j["steps"] = r.steps / 2;
                   // A final kill at or past the last step is refused too, so it is cleared here
                   // to leave the surplus inputs as the only fault.
                   j["finalKill"] = -1;
                 }),
       "run past its end"},
      {"steps beyond an hour", withSetup(r, [](Json& j) { j["steps"] = MaxRecordingSteps + 1; }),
       "\"steps\""},
      {"final kill after the end", withSetup(r, [&](Json& j) { j["finalKill"] = r.steps; }),
       "\"finalKill\""},
  };
  // Nonsense in the stream: a slot mask with bits no slot has, an axis far out of range, a
  // command of no kind, flags no input has.
  auto streamWith = [&](std::string inputs) {
    // Only the inputs are replaced and the setup stays valid, so the refusal has to come from
    // reading the stream.
    MatchRecording bad = r;
    bad.inputs = std::move(inputs);
    return recordingBytes(bad);
  };
  // The explicit lengths here and below are needed because the literals contain zero bytes.
  cases.push_back({"bad slot mask", streamWith(std::string("\x00\xe0\x01", 3)), "bad step"});
  cases.push_back({"axis out of range", streamWith(std::string("\x00\x01\x02\xff\xff\x07", 6)),
                   "axis out of range"});
  cases.push_back(
      {"command of no kind", streamWith(std::string("\x00\x10\x01\x0c\x00", 5)), "bad command"});
  cases.push_back(
      {"unknown flags", streamWith(std::string("\x00\x01\x01\xff\xff\x03", 6)), "bad change"});
  cases.push_back({"gap past an hour",
                   streamWith(std::string("\xff\xff\xff\x7f\x01\x01\x01\x01", 8)),
                   "longer than a recording may"});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ParsedRecording parsed = parseRecording(c.bytes);
    // EXPECT rather than ASSERT lets the remaining cases run after one fails.
    EXPECT_FALSE(parsed.recording.has_value());
    EXPECT_NE(parsed.error.find(c.says), std::string::npos) << parsed.error;
  }
}

TEST(HostileRecording, TextThatIsNoBase64IsRefused) {
  const std::string good = recordingText(sample());
  // One base64 character carries six bits, too few for a byte, and the last text ends in bytes
  // outside the alphabet.
  const std::string texts[] = {good + "=", good.substr(0, 1), "abc def", good + "\xc3\xa9"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 12));
    const ParsedRecording parsed = parseRecordingText(text);
    EXPECT_FALSE(parsed.recording.has_value());
    EXPECT_FALSE(parsed.error.empty());
  }
  // Four base64 characters hold three bytes, so this text stands for about one and a half times
  // the limit. It uses only valid characters, which leaves its size as the reason.
  EXPECT_NE(parseRecordingText(std::string(MaxRecordingBytes * 2, 'A')).error.find("too large"),
            std::string::npos);
}

} // namespace
} // namespace belvane::test
