/*
 * Turns a recording into bytes or URL-safe text and back. Writing wraps the JSON of setupJson and
 * the input stream in a small frame: magic letters, a format byte, then each part behind its
 * length. Reading peels this off in turn: text to bytes, the frame, readSetup for the fields, and
 * last checkInputs, which needs the step count that the setup supplied. The first problem ends the
 * parse with its message, so a caller gets a whole recording or a reason, never a partly filled
 * one.
 */
#include "game/replay/match_recording.hpp"

#include "game/model/arena_json.hpp"
#include "game/model/constants.hpp"
#include "game/model/core_info.hpp"
#include "game/model/json.hpp"
#include "game/model/map_ids.hpp"
#include "game/model/memory_storage.hpp"
#include "game/replay/state_hash.hpp"
#include "game/replay/tick_inputs.hpp"

#include <cmath>
#include <cstdlib>

namespace belvane {

namespace {

constexpr std::string_view Magic = "BVRC";
constexpr std::size_t MaxUnlocked = 16;
constexpr double MaxCarriedTime = 1e9; // s, far beyond any page's life
// Half of int's range: a value read as a double casts to int without overflow, and the counters
// keep room to grow.
constexpr int MaxIdSeq = 1 << 30;
constexpr int MaxKillGoal = 1000;
constexpr long long MaxScore = 1LL << 50;

// A character's position is its six-bit value, so the order is part of the format.
constexpr std::string_view Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Writes seven bits a byte, lowest first, with the high bit set on all but the last: 300 becomes
// AC 02, and 0 is a single zero byte.
void putVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

bool readVarint(std::string_view data, std::size_t& pos, std::uint64_t& v) {
  v = 0;
  // Five bytes at most, 35 bits, which is ample for the sizes stored here; a fifth byte that still
  // asks for more is refused.
  for (int shift = 0; shift < 35; shift += 7) {
    if (pos >= data.size()) return false;
    const auto byte = static_cast<unsigned char>(data[pos++]);
    v |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
    if (!(byte & 0x80)) return true;
  }
  return false;
}

// Each key here must match the one readSetup asks for; of them, only arena may be absent.
Json setupJson(const MatchRecording& r) {
  Json j = Json::object();
  j["core"] = r.core;
  j["mode"] = std::string(modeId(r.mode));
  j["map"] = r.mapId;
  j["customArena"] = r.customArena;
  if (r.arena) j["arena"] = arenaToJson(*r.arena);
  j["rules"] = rulesToJson(r.rules);
  j["difficulty"] = r.difficulty;
  j["killGoal"] = r.killGoal;
  j["aiCount"] = r.aiCount;
  j["fighters"] = r.fighterCount;
  j["pads"] = r.pads;
  j["startFloor"] = r.startFloor;
  j["resume"] = r.resume;
  j["resumeScore"] = r.resumeScore;
  j["resumeFloor"] = r.resumeFloor;
  j["best"] = r.best;
  j["unlocked"] = r.unlocked;
  j["net"] = std::string(netModeId(r.netMode));
  j["localSlot"] = r.localSlot;
  // Written as 16 hex digits, the form SetupReader::hash insists on, since many JSON readers keep
  // numbers as doubles and would round 64 bits.
  j["seed"] = hashText(r.seed);
  const CarriedState& c = r.carried;
  j["carried"] = {{"time", c.time},     {"trauma", c.trauma},     {"hitstop", c.hitstop},
                  {"comboT", c.comboT}, {"deathSeq", c.deathSeq}, {"idSeq", c.idSeq},
                  {"banner", c.banner}, {"bannerT", c.bannerT}};
  j["steps"] = r.steps;
  j["resultKey"] = r.resultKey;
  j["result"] = r.result;
  j["state"] = hashText(r.stateHash);
  j["finalKill"] = r.finalKill;
  j["archers"] = r.archers;
  return j;
}

// Reads the fields of a setup one by one; the first that is missing, of the wrong type or out
// of its range names the refusal.
class SetupReader {
public:
  explicit SetupReader(const Json& j) : j_(j) {}
  const std::string& error() const { return error_; }
  bool ok() const { return error_.empty(); }

  template <class T>
  void integer(const char* key, T& out, long long lo, long long hi) {
    const Json* v = field(key);
    if (!v) return;
    if (!v->is_number_integer()) return refuse(key);
    const long long n = v->get<long long>();
    if (n < lo || n > hi) return refuse(key);
    out = static_cast<T>(n);
  }
  void real(const Json& obj, const char* key, double& out, double lo, double hi) {
    const Json* v = field(obj, key);
    if (!v) return;
    if (!v->is_number()) return refuse(key);
    const double n = v->get<double>();
    // NaN compares false with both bounds, so it needs the separate test.
    if (!std::isfinite(n) || n < lo || n > hi) return refuse(key);
    out = n;
  }
  void text(const Json& obj, const char* key, std::string& out, std::size_t limit) {
    const Json* v = field(obj, key);
    if (!v) return;
    if (!v->is_string() || v->get_ref<const std::string&>().size() > limit) return refuse(key);
    out = v->get<std::string>();
  }
  void text(const char* key, std::string& out, std::size_t limit) { text(j_, key, out, limit); }
  void flag(const char* key, bool& out) {
    const Json* v = field(key);
    if (!v) return;
    if (!v->is_boolean()) return refuse(key);
    out = v->get<bool>();
  }
  void hash(const char* key, std::uint64_t& out) {
    std::string t;
    text(key, t, 16);
    if (!ok()) return;
    // Demanding exactly 16 lowercase digits keeps out the signs, spaces and 0x that strtoull would
    // take, and the result always fits 64 bits.
    if (t.size() != 16 || t.find_first_not_of("0123456789abcdef") != std::string::npos)
      return refuse(key);
    out = std::strtoull(t.c_str(), nullptr, 16);
  }
  const Json* field(const char* key) { return field(j_, key); }
  const Json* field(const Json& obj, const char* key) {
    // After the first error every read ends here with its output untouched. That lets readSetup
    // ask for many fields in a row and look at the error once at the end.
    if (!ok()) return nullptr;
    if (!obj.contains(key)) {
      error_ = std::string("The recording lacks its \"") + key + "\".";
      return nullptr;
    }
    return &obj[key];
  }
  void refuse(const char* key) {
    if (ok()) error_ = std::string("The recording's \"") + key + "\" makes no sense.";
  }

private:
  const Json& j_;
  std::string error_;
};

ParsedRecording refused(std::string message) {
  return {std::nullopt, std::move(message)};
}

std::string readSetup(const Json& j, MatchRecording& r) {
  if (!j.is_object()) return "The recording is damaged.";
  SetupReader in(j);
  in.text("core", r.core, 64);
  // Checked before the other fields, so a recording from another version is reported as such and
  // not as having a senseless field.
  if (in.ok() && r.core != coreInfo()) {
    return "This recording was made by another version of the game (" + r.core +
           "); this page runs " + coreInfo() + ".";
  }
  std::string text;
  in.text("mode", text, 16);
  if (in.ok()) {
    const std::optional<Mode> mode = parseMode(text);
    if (!mode)
      in.refuse("mode");
    else
      r.mode = *mode;
  }
  in.text("map", r.mapId, 64);
  in.flag("customArena", r.customArena);
  if (in.ok() && j.contains("arena")) {
    if (!r.customArena)
      in.refuse("arena");
    else if (!(r.arena = normalizeArena(j["arena"])))
      return "The recording's arena is damaged.";
  }
  // startRecordedMatch will do this same lookup and would be left with no arena if the id were
  // unknown, so it is refused here.
  if (in.ok() && r.customArena && !r.arena) {
    MemoryStorage none;
    if (!resolveMap(none, r.mapId)) return "The recording's arena \"" + r.mapId + "\" is unknown.";
  }
  if (const Json* rules = in.field("rules")) {
    if (!rules->is_object())
      in.refuse("rules");
    else
      r.rules = normalizeRules(*rules);
  }
  in.integer("difficulty", r.difficulty, 1, 10);
  in.integer("killGoal", r.killGoal, 0, MaxKillGoal);
  in.integer("aiCount", r.aiCount, 1, 2);
  in.integer("fighters", r.fighterCount, 1, 4);
  in.integer("pads", r.pads, 0, 4);
  in.integer("startFloor", r.startFloor, 1, 5);
  in.flag("resume", r.resume);
  in.integer("resumeScore", r.resumeScore, 0, MaxScore);
  in.integer("resumeFloor", r.resumeFloor, 1, 5);
  in.integer("best", r.best, 0, MaxScore);
  if (const Json* kinds = in.field("unlocked")) {
    // No return is needed after a refusal: in.ok() in the loop stops it before a value that is no
    // array is walked.
    if (!kinds->is_array() || kinds->size() > MaxUnlocked) in.refuse("unlocked");
    for (std::size_t i = 0; in.ok() && i < kinds->size(); ++i) {
      const Json& k = (*kinds)[i];
      if (!k.is_string() || !findArrowSpec(k.get<std::string>()))
        in.refuse("unlocked");
      else
        r.unlocked.push_back(k.get<std::string>());
    }
  }
  in.text("net", text, 8);
  if (in.ok()) {
    if (text == netModeId(NetMode::Host))
      r.netMode = NetMode::Host;
    else if (text.empty())
      r.netMode = NetMode::None;
    else
      in.refuse("net");
  }
  // The two go together: hosting any mode but DuelOnline is refused, and so is DuelOnline without
  // a host.
  if (in.ok() && (r.netMode == NetMode::Host) != (r.mode == Mode::DuelOnline)) in.refuse("net");
  in.integer("localSlot", r.localSlot, 0, RecordedSlots - 1);
  in.hash("seed", r.seed);
  if (const Json* c = in.field("carried")) {
    if (!c->is_object()) in.refuse("carried");
    CarriedState& s = r.carried;
    in.real(*c, "time", s.time, 0, MaxCarriedTime);
    in.real(*c, "trauma", s.trauma, 0, 1);
    in.real(*c, "hitstop", s.hitstop, 0, 10);
    in.real(*c, "comboT", s.comboT, -MaxCarriedTime, 60);
    // integer() looks only at the top level, so the two counters inside carried pass through a
    // double; their limit makes the cast fit.
    double n = 0;
    in.real(*c, "deathSeq", n, 0, MaxIdSeq);
    s.deathSeq = static_cast<int>(n);
    in.real(*c, "idSeq", n, 0, MaxIdSeq);
    s.idSeq = static_cast<int>(n);
    in.text(*c, "banner", s.banner, 256);
    in.real(*c, "bannerT", s.bannerT, 0, 60);
  }
  in.integer("steps", r.steps, 0, MaxRecordingSteps);
  in.text("resultKey", r.resultKey, 32);
  in.text("result", r.result, 256);
  in.hash("state", r.stateHash);
  in.integer("finalKill", r.finalKill, -1, MaxRecordingSteps);
  in.integer("archers", r.archers, 0, RecordedSlots);
  // finalKill counts from 0: with 500 steps the highest allowed is 499, and with no steps only -1
  // passes.
  if (in.ok() && r.finalKill >= r.steps) in.refuse("finalKill");
  return in.error();
}

// The stream holds exactly `steps` steps of sensible inputs.
std::string checkInputs(const MatchRecording& r) {
  StepReader reader(r.inputs);
  StepInputs step;
  std::string error;
  for (long i = 0; i < r.steps; ++i) {
    if (!reader.next(step, &error)) return "The recording's inputs are damaged: " + error + ".";
  }
  // Left-over bytes, or a step the reader still reports as pending, mean that the stream and the
  // step count disagree.
  if (reader.pendingStep() >= 0 || !reader.atEnd())
    return "The recording's inputs run past its end.";
  return {};
}

} // namespace

std::string recordingBytes(const MatchRecording& r) {
  std::string out(Magic);
  out.push_back(static_cast<char>(RecordingFormat));
  const std::string setup = dumpJson(setupJson(r));
  putVarint(out, setup.size());
  out += setup;
  putVarint(out, r.inputs.size());
  out += r.inputs;
  return out;
}

std::string recordingText(const MatchRecording& r) {
  return toBase64Url(recordingBytes(r));
}

ParsedRecording parseRecording(std::string_view bytes) {
  if (bytes.size() > MaxRecordingBytes) return refused("The recording is too large.");
  if (bytes.size() < Magic.size() + 1 || bytes.substr(0, Magic.size()) != Magic)
    return refused("This is not a Belvane recording.");
  const auto format = static_cast<std::uint8_t>(bytes[Magic.size()]);
  if (format != RecordingFormat) {
    return refused("This recording is from another version of the game (format " +
                   std::to_string(format) + ").");
  }
  std::size_t pos = Magic.size() + 1;
  std::uint64_t setupSize = 0;
  // The order of the tests matters: a successful read leaves pos within bytes, so the subtraction
  // can't wrap below zero.
  if (!readVarint(bytes, pos, setupSize) || setupSize > MaxRecordingSetupBytes ||
      setupSize > bytes.size() - pos) {
    return refused("The recording is cut short.");
  }
  const auto setupLength = static_cast<std::size_t>(setupSize); // checked against the bytes above
  const Json setup = parseJson(bytes.substr(pos, setupLength));
  pos += setupLength;
  std::uint64_t inputSize = 0;
  // The stream must fill the rest exactly, so trailing bytes are refused as well as missing ones.
  if (!readVarint(bytes, pos, inputSize) || inputSize != bytes.size() - pos)
    return refused("The recording is cut short.");
  MatchRecording r;
  if (setup.is_discarded()) return refused("The recording is damaged.");
  if (std::string error = readSetup(setup, r); !error.empty()) return refused(error);
  r.inputs = std::string(bytes.substr(pos));
  if (std::string error = checkInputs(r); !error.empty()) return refused(error);
  return {std::move(r), {}};
}

ParsedRecording parseRecordingText(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  // n bytes take (4n + 2) / 3 characters, rounded down, so 262144 bytes allow 349526. Testing this
  // first avoids decoding an oversized text.
  if (text.size() > (MaxRecordingBytes * 4 + 2) / 3) return refused("The recording is too large.");
  const std::optional<std::string> bytes = fromBase64Url(text);
  if (!bytes) return refused("This is not a Belvane recording.");
  return parseRecording(*bytes);
}

std::string toBase64Url(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() * 4 + 2) / 3);
  std::uint32_t acc = 0;
  int bits = 0;
  for (const char ch : bytes) {
    // Old bits shift off the top of acc harmlessly, as only the lowest ones, counted by bits, are
    // still unwritten. The byte FF gives _ for its first six bits, and the two left over are
    // padded with zeros to 110000, which is w.
    acc = (acc << 8) | static_cast<unsigned char>(ch);
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out.push_back(Alphabet[(acc >> bits) & 63]);
    }
  }
  if (bits > 0) out.push_back(Alphabet[(acc << (6 - bits)) & 63]);
  return out;
}

std::optional<std::string> fromBase64Url(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3 / 4);
  std::uint32_t acc = 0;
  int bits = 0;
  for (const char ch : text) {
    const std::size_t v = Alphabet.find(ch);
    if (v == std::string_view::npos) return std::nullopt;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    // At most six bits are waiting when a character comes in, so it completes at most one byte.
    // Decoding _w yields FF and drops the four zero bits the writer padded with.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xff));
    }
  }
  if (bits >= 6) return std::nullopt; // a lone sixth of a byte is no length base64 makes
  return out;
}

} // namespace belvane
