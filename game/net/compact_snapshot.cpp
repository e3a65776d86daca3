// Writer and reader of the compact snapshot (see compact_snapshot.hpp for the idea).
#include "game/net/compact_snapshot.hpp"

#include "game/model/constants.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace belvane {

namespace {

// Turns a SnapFrame into a compact JSON message and back. Both directions rest on one shared
// prediction: the baseline is turned into integer steps and moved on to the new tick, and the
// differences from that are what travels for archers and arrows. packCompact feeds Writer, then
// sets the bytes as base64 inside hand-built JSON; readCompact decodes the text and draws from
// Reader in the order Writer was fed. Nothing in the bytes names a field, so the order, the
// integer steps and the prediction must change on both sides together, or every later value is
// misread.
constexpr std::size_t PoseFields = 15; // x, y, vx, vy, hp, aim, facing, anim, kind, stocks,
                                       // dead, spawnT, invuln, frame, kills
constexpr std::size_t ArrowFields = 8; // x, y, vx, vy, kind, life, owner, launch
// Exactly 256 is still accepted; a higher count makes readCompact return nothing before its loop
// starts.
constexpr std::size_t MaxListed = 256; // archers, arrows or traps a reader takes at most
using PoseInts = std::array<long long, PoseFields>;
using ArrowInts = std::array<long long, ArrowFields>;

constexpr std::string_view Base64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// An index here is also the field's bit in the mask, its place in poseOf and its place in the
// zeros of predictPose. Aim and facing are normalised first, so equal poses compare equal.
PoseInts poseInts(const Pose& p) {
  return {wire(p.x, PosScale),
          wire(p.y, PosScale),
          wire(p.vx),
          wire(p.vy),
          p.hp,
          p.aimDir & 15,
          p.facing < 0 ? -1 : 1,
          static_cast<int>(p.anim),
          kindCode(p.arrow),
          p.stocks,
          p.dead ? 1 : 0,
          wire(p.spawnT, TimeScale),
          wire(p.invuln, TimeScale),
          p.frame,
          p.kills};
}

Pose poseOf(const PoseInts& v) {
  Pose p;
  p.x = static_cast<double>(v[0]) / PosScale;
  p.y = static_cast<double>(v[1]) / PosScale;
  p.vx = static_cast<double>(v[2]);
  p.vy = static_cast<double>(v[3]);
  p.hp = static_cast<int>(v[4]);
  p.aimDir = static_cast<int>(v[5] & 15);
  p.facing = v[6] < 0 ? -1 : 1;
  // The number comes off the wire: anything outside 0 to 3, such as 7, becomes Idle instead of
  // being cast.
  p.anim = v[7] >= 0 && v[7] <= 3 ? static_cast<Anim>(v[7]) : Anim::Idle;
  p.arrow = kindOf(v[8]);
  p.stocks = static_cast<int>(v[9]);
  p.dead = v[10] != 0;
  p.spawnT = static_cast<double>(v[11]) / TimeScale;
  p.invuln = static_cast<double>(v[12]) / TimeScale;
  p.frame = static_cast<int>(v[13]);
  p.kills = static_cast<int>(v[14]);
  return p;
}

// The id is not among the fields, because packCompact writes it ahead of them and the reader needs
// it first to find the baseline arrow.
ArrowInts arrowInts(const ArrowPose& a) {
  return {wire(a.x, PosScale), wire(a.y, PosScale),     wire(a.vx), wire(a.vy),
          kindCode(a.kind),    wire(a.life, TimeScale), a.owner,    a.launch};
}

ArrowPose arrowOf(int id, const ArrowInts& v) {
  ArrowPose a;
  a.id = id;
  a.x = static_cast<double>(v[0]) / PosScale;
  a.y = static_cast<double>(v[1]) / PosScale;
  a.vx = static_cast<double>(v[2]);
  a.vy = static_cast<double>(v[3]);
  a.kind = kindOf(v[4]);
  a.life = static_cast<double>(v[5]) / TimeScale;
  a.owner = static_cast<int>(v[6]);
  a.launch = v[7];
  return a;
}

// Where a baseline's position would be `ticks` later at its speed, in tenths of a unit.
long long carried(long long tenths, long long speed, long long ticks) {
  // At 60 ticks a second and ten steps a unit, 100 tenths at speed 120 for 3 ticks gives 100 + 120
  // * 3 * 10 / 60 = 160.
  return tenths + roundHalfUp(static_cast<double>(speed * ticks) * PosScale / 60);
}

// The baseline archer moved on to this tick; zeros (facing right) for an archer it lacks.
PoseInts predictPose(const Pose* base, long long ticks) {
  // Facing starts at 1 because poseInts yields only -1 or 1: a new archer facing right then needs
  // no facing bit.
  if (!base) return PoseInts{0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  // The receiver's baseline was already decoded from integer steps, while the sender's may hold
  // finer values. Rounding the baseline again before moving it lets both sides start from the same
  // integers.
  PoseInts v = poseInts(*base);
  v[0] = carried(v[0], v[2], ticks);
  v[1] = carried(v[1], v[3], ticks);
  return v;
}

ArrowInts predictArrow(const ArrowPose* base, long long ticks) {
  if (!base) return ArrowInts{};
  ArrowInts v = arrowInts(*base);
  v[0] = carried(v[0], v[2], ticks);
  v[1] = carried(v[1], v[3], ticks);
  // Life runs down in twentieths of a second, so 6 ticks take off 6 * 20 / 60 = 2 steps.
  v[5] -= roundHalfUp(static_cast<double>(ticks) * TimeScale / 60);
  return v;
}

// Arrows are matched by id, since their place in the list shifts as others come and go. Null, for
// a new arrow or no baseline, makes predictArrow start from zeros. The pointer leads into the
// frame's own list.
const ArrowPose* arrowById(const SnapFrame* frame, int id) {
  if (!frame) return nullptr;
  for (const ArrowPose& a : frame->arrows) {
    if (a.id == id) return &a;
  }
  return nullptr;
}

// ---- bytes -------------------------------------------------------------------------------------

class Writer {
public:
  // Seven bits go into each byte, lowest first, and the high bit says another byte follows: 300
  // becomes 0xAC 0x02. Zero still takes one byte.
  void unsignedNumber(std::uint64_t v) {
    while (v >= 0x80) {
      bytes.push_back(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    bytes.push_back(static_cast<std::uint8_t>(v));
  }
  // Folds the sign into the lowest bit, so that small differences of either sign stay short: 0,
  // -1, 1, -2 become 0, 1, 2, 3, and -64 to 63 fit one byte.
  void number(long long v) {
    const auto u = static_cast<std::uint64_t>(v);
    unsignedNumber(v < 0 ? ~(u << 1) : u << 1);
  }
  // Writes the mask, then the differences of the set bits from index 0 up. If only x is off, by 3,
  // the bytes are 1 and 6. Changes confined to indexes 0 to 6 keep the mask in one byte.
  template <std::size_t N>
  void fields(const std::array<long long, N>& value, const std::array<long long, N>& predicted) {
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < N; ++i) {
      if (value[i] != predicted[i]) mask |= std::uint64_t{1} << i;
    }
    unsignedNumber(mask);
    for (std::size_t i = 0; i < N; ++i) {
      if (mask & (std::uint64_t{1} << i)) number(value[i] - predicted[i]);
    }
  }
  std::vector<std::uint8_t> bytes;
};

// Once `failed` is set it stays set, and the read that failed yields 0. Callers can therefore read
// on and check once at the end.
class Reader {
public:
  explicit Reader(std::vector<std::uint8_t> data) : bytes_(std::move(data)) {}
  std::uint64_t unsignedNumber() {
    std::uint64_t v = 0;
    // Shifts 0 to 63 allow ten bytes; a number whose tenth byte still announces another is
    // malformed.
    for (int shift = 0; shift < 64; shift += 7) {
      if (at_ >= bytes_.size()) {
        failed = true;
        return 0;
      }
      const std::uint8_t b = bytes_[at_++];
      v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    failed = true;
    return 0;
  }
  long long number() {
    const std::uint64_t u = unsignedNumber();
    // The right-hand term is 0 for an even u and all ones for an odd one: 3 gives 1 with every bit
    // flipped, which is -2.
    return static_cast<long long>((u >> 1) ^ (~(u & 1) + 1));
  }
  // The prediction comes in by value and is corrected in place, so a field without its bit keeps
  // the predicted value. Mask bits at N or above are ignored.
  template <std::size_t N>
  std::array<long long, N> fields(std::array<long long, N> predicted) {
    const std::uint64_t mask = unsignedNumber();
    for (std::size_t i = 0; i < N; ++i) {
      if (mask & (std::uint64_t{1} << i)) predicted[i] += number();
    }
    return predicted;
  }
  bool done() const { return at_ == bytes_.size(); }
  bool failed = false;

private:
  std::vector<std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

void appendBase64(std::string& out, const std::vector<std::uint8_t>& bytes) {
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += Base64[(v >> 18) & 63];
    out += Base64[(v >> 12) & 63];
    out += Base64[(v >> 6) & 63];
    out += Base64[v & 63];
  }
  // One or two bytes remain. A single byte 77 becomes "TQ==", two bytes end in one '='.
  if (i < bytes.size()) {
    const unsigned v = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0);
    out += Base64[(v >> 18) & 63];
    out += Base64[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? Base64[(v >> 6) & 63] : '=';
    out += '=';
  }
}

std::optional<std::vector<std::uint8_t>> fromBase64(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size() * 3 / 4);
  unsigned v = 0;
  int bits = 0;
  for (const char c : text) {
    if (c == '=') break;
    const std::size_t k = Base64.find(c);
    if (k == std::string_view::npos) return std::nullopt;
    // Older bits run off the top of v harmlessly, as no more than the lowest 12 are still needed.
    v = (v << 6) | static_cast<unsigned>(k);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>((v >> bits) & 0xff));
    }
  }
  return out;
}

void appendInt(std::string& out, long long v) {
  // The longest long long takes 20 characters with its sign. to_chars writes no terminator, hence
  // the append up to result.ptr.
  char buf[24];
  const auto result = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, result.ptr);
}

} // namespace

void packCompact(std::string& out, const SnapFrame& state, const SnapFrame* baseline, bool paused) {
  const long long ticks = baseline ? state.tick - baseline->tick : 0;
  Writer w;
  w.unsignedNumber(state.players.size());
  for (std::size_t i = 0; i < state.players.size(); ++i) {
    // Archers are matched by their place in the list, unlike arrows; one beyond the baseline's
    // list is written against zeros.
    const Pose* base = baseline && i < baseline->players.size() ? &baseline->players[i] : nullptr;
    w.fields(poseInts(state.players[i]), predictPose(base, ticks));
  }
  w.unsignedNumber(state.arrows.size());
  long long lastId = 0;
  for (const ArrowPose& a : state.arrows) {
    // Ids 40, 41, 43 travel as 40, 1, 2. The difference is signed, so the list need not be sorted.
    w.number(a.id - lastId);
    lastId = a.id;
    w.fields(arrowInts(a), predictArrow(arrowById(baseline, a.id), ticks));
  }
  w.unsignedNumber(state.acks.size());
  for (std::size_t i = 0; i < state.acks.size(); ++i) {
    w.number(state.acks[i] - (baseline && i < baseline->acks.size() ? baseline->acks[i] : 0));
  }
  const WorldExtras* extras = state.extras ? &*state.extras : nullptr;
  const bool traps = extras && !extras->traps.empty();
  const bool sudden = extras && extras->sudden;
  // Bit 0 announces traps, bit 1 the sudden part. An empty trap list is written as no traps.
  w.unsignedNumber((traps ? 1 : 0) | (sudden ? 2 : 0));
  if (traps) {
    w.unsignedNumber(extras->traps.size());
    for (const TrapPose& t : extras->traps) {
      w.unsignedNumber(static_cast<std::uint64_t>(std::max(0, t.platform)));
      w.unsignedNumber(t.trap == "crack" ? 1 : 2);
      // Negative times all travel as -1. A positive time is at least 1 step, so 0.01 s does not
      // round down to 0 and read as run out.
      w.number(t.trapT < 0 ? -1 : (t.trapT == 0 ? 0 : std::max(1LL, wire(t.trapT, TimeScale))));
    }
  }
  if (sudden) {
    const SuddenPose& d = *extras->sudden;
    for (const long long v :
         {d.sudden ? 1LL : 0LL, wire(d.clock, TimeScale), wire(d.crownX, PosScale),
          wire(d.crownY, PosScale), static_cast<long long>(d.holder), d.alive ? 1LL : 0LL}) {
      w.number(v);
    }
  }

  out += R"({"t":"s","k":)";
  appendInt(out, state.tick);
  if (baseline) {
    out += R"(,"bk":)";
    appendInt(out, baseline->tick);
  }
  if (state.score != 0) {
    out += R"(,"sc":)";
    appendInt(out, state.score);
  }
  if (!state.result.empty()) {
    out += R"(,"r":")";
    for (const char c : state.result) {
      // These characters are dropped, not escaped, to keep the hand-built JSON valid.
      if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) continue;
      out += c;
    }
    out += '"';
  }
  if (paused) out += R"(,"z":1)";
  out += R"(,"d":")";
  appendBase64(out, w.bytes);
  out += R"("})";
}

bool isCompact(const Json& message) {
  const Json* d = jsonMember(message, "d");
  return d && d->is_string();
}

long long compactBaseline(const Json& message) {
  const Json* bk = jsonMember(message, "bk");
  const std::optional<double> v = bk ? jsonDouble(*bk) : std::nullopt;
  // Tick 0 is a valid baseline, so -1 stands for a missing, negative or non-finite one.
  return v && std::isfinite(*v) && *v >= 0 ? static_cast<long long>(*v) : -1;
}

std::optional<SnapFrame> readCompact(const Json& message, double atMs,
                                     const std::function<const SnapFrame*(long long)>& baselineOf) {
  const Json* d = jsonMember(message, "d");
  if (!d || !d->is_string()) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> bytes = fromBase64(d->get_ref<const std::string&>());
  if (!bytes) return std::nullopt;
  SnapFrame s;
  s.at = atMs;
  const Json* k = jsonMember(message, "k");
  const std::optional<double> tick = k ? jsonDouble(*k) : std::nullopt;
  if (!tick || !std::isfinite(*tick)) return std::nullopt;
  s.tick = static_cast<long long>(*tick);
  const SnapFrame* baseline = nullptr;
  if (const long long bk = compactBaseline(message); bk >= 0) {
    baseline = baselineOf ? baselineOf(bk) : nullptr;
    // Differences added to any other prediction would give wrong positions, so the whole snapshot
    // is dropped.
    if (!baseline) return std::nullopt;
  }
  const long long ticks = baseline ? s.tick - baseline->tick : 0;
  Reader r(std::move(*bytes));
  const std::uint64_t players = r.unsignedNumber();
  if (players > MaxListed) return std::nullopt;
  for (std::size_t i = 0; i < players && !r.failed; ++i) {
    const Pose* base = baseline && i < baseline->players.size() ? &baseline->players[i] : nullptr;
    s.players.push_back(poseOf(r.fields(predictPose(base, ticks))));
  }
  const std::uint64_t arrows = r.unsignedNumber();
  if (arrows > MaxListed) return std::nullopt;
  long long id = 0;
  for (std::size_t i = 0; i < arrows && !r.failed; ++i) {
    id += r.number();
    // The running sum must be restored before the fields are read, because the lookup of the
    // baseline arrow depends on it.
    const int arrowId = static_cast<int>(id);
    s.arrows.push_back(
        arrowOf(arrowId, r.fields(predictArrow(arrowById(baseline, arrowId), ticks))));
  }
  const std::uint64_t acks = r.unsignedNumber();
  if (acks > 4) return std::nullopt;
  for (std::size_t i = 0; i < acks && !r.failed; ++i) {
    s.acks.push_back(r.number() + (baseline && i < baseline->acks.size() ? baseline->acks[i] : 0));
  }
  const std::uint64_t flags = r.unsignedNumber();
  if (flags & 3) {
    WorldExtras extras;
    if (flags & 1) {
      const std::uint64_t traps = r.unsignedNumber();
      if (traps > MaxListed) return std::nullopt;
      for (std::size_t i = 0; i < traps && !r.failed; ++i) {
        TrapPose t;
        t.platform = static_cast<int>(r.unsignedNumber());
        t.trap = r.unsignedNumber() == 1 ? "crack" : "nova";
        const long long v = r.number();
        t.trapT = v < 0 ? -1 : static_cast<double>(v) / TimeScale;
        extras.traps.push_back(t);
      }
    }
    if (flags & 2) {
      SuddenPose p;
      p.sudden = r.number() != 0;
      p.clock = static_cast<double>(r.number()) / TimeScale;
      p.crownX = static_cast<double>(r.number()) / PosScale;
      p.crownY = static_cast<double>(r.number()) / PosScale;
      p.holder = static_cast<int>(r.number());
      p.alive = r.number() != 0;
      extras.sudden = p;
    }
    s.extras = std::move(extras);
  }
  // One check covers every read above. Bytes left over also mean the layout did not match, and no
  // partial snapshot is returned.
  if (r.failed || !r.done()) return std::nullopt;
  s.stocks.clear();
  // The stocks list is not sent: it is rebuilt from the archers.
  for (const Pose& p : s.players) s.stocks.push_back(p.stocks);
  if (const Json* sc = jsonMember(message, "sc")) s.score = wire(jsonDouble(*sc).value_or(0));
  if (const Json* res = jsonMember(message, "r"); res && res->is_string())
    s.result = res->get<std::string>();
  if (const Json* z = jsonMember(message, "z")) s.paused = jsonDouble(*z).value_or(0) != 0;
  return s;
}

} // namespace belvane
