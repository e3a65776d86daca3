// Writers and readers of the input and snapshot messages. The writers produce the members in
// their fixed order straight into text, without building a JSON tree, since the host packs one
// snapshot per step; the readers are forgiving, as peers may be older or newer than we are.
#include "game/net/sync_codec.hpp"

#include "game/model/aim.hpp"
#include "game/model/constants.hpp"
#include "game/sim/simulation.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace belvane {

namespace {

// The longest 64-bit value, -9223372036854775808, takes 20 characters, so the buffer of 24 always
// suffices and the conversion's error code need not be checked.
void appendInt(std::string& out, long long v) {
  char buf[24];
  const auto result = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, result.ptr);
}

// Writes a JSON string literal. Quotes and backslashes are escaped, control characters become
// spaces, and all other bytes pass unchanged. The cast to unsigned matters where char is signed:
// without it the bytes of multi-byte UTF-8 characters would be negative and turn into spaces.
void appendText(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += ' ';
    } else {
      out += c;
    }
  }
  out += '"';
}

// Code 0 covers both no trap and a trap of another name; packWorld leaves out platforms with that
// code.
int trapCode(const std::optional<std::string>& trap) {
  if (!trap) return 0;
  return *trap == "crack" ? 1 : (*trap == "nova" ? 2 : 0);
}

// Entry i of an array as a number; 0 when missing or not a number.
double at(const Json& list, std::size_t i, double fallback = 0) {
  if (!list.is_array() || i >= list.size()) return fallback;
  return jsonDouble(list[i]).value_or(fallback);
}

// The counterpart of at for object members: a missing key or a value that is not a number gives
// the fallback.
double number(const Json& object, std::string_view key, double fallback = 0) {
  const Json* v = jsonMember(object, key);
  return v ? jsonDouble(*v).value_or(fallback) : fallback;
}

// Clamps before the cast, because converting a double outside the range of long long is undefined.
// Halves round away from zero here (-2.5 gives -3), unlike in roundHalfUp. NaN and infinities give
// 0.
long long whole(double v) {
  return std::isfinite(v) ? static_cast<long long>(std::clamp(std::round(v), -1e15, 1e15)) : 0;
}

} // namespace

// Scales first and then rounds, so 12.34 at scale 10 becomes 123, and -0.25 becomes -2.5 and then
// -2. The clamp keeps the later conversion to an integer within range.
long long wire(double v, double scale) {
  const double s = v * scale;
  return std::isfinite(s) ? roundHalfUp(std::clamp(s, -1e15, 1e15)) : 0;
}

// The code is the kind's index in ArrowTable, so the order of that table is part of the wire
// format: reordering it would change what peers read from the same number.
int kindCode(std::string_view kind) {
  for (std::size_t i = 0; i < ArrowTable.size(); ++i) {
    if (ArrowTable[i].kind == kind) return static_cast<int>(i);
  }
  return 0;
}

std::string_view kindOf(long long code) {
  return code >= 0 && code < static_cast<long long>(ArrowTable.size())
             ? ArrowTable[static_cast<std::size_t>(code)].kind
             : ArrowTable[0].kind;
}

long long roundHalfUp(double v) {
  return static_cast<long long>(std::floor(v + 0.5));
}

// ---- input ---------------------------------------------------------------------------------

int inputBits(const InputFrame& f) {
  int bits = 0;
  if (f.jump) bits |= BitJump;
  if (f.jumpPressed) bits |= BitJumpPressed;
  if (f.jumpReleased) bits |= BitJumpReleased;
  if (f.shoot) bits |= BitShoot;
  if (f.shootPressed) bits |= BitShootPressed;
  if (f.dodgePressed) bits |= BitDodgePressed;
  if (f.cycleLeft) bits |= BitCycleLeft;
  if (f.cycleRight) bits |= BitCycleRight;
  if (f.drop) bits |= BitDrop;
  if (f.pausePressed) bits |= BitPausePressed;
  return bits;
}

// Flags are only added, never cleared, and the held ones (jump, shoot, drop) stay as the frame has
// them, whatever the bits say.
InputFrame withPresses(InputFrame f, int bits) {
  f.jumpPressed = f.jumpPressed || (bits & BitJumpPressed);
  f.jumpReleased = f.jumpReleased || (bits & BitJumpReleased);
  f.shootPressed = f.shootPressed || (bits & BitShootPressed);
  f.dodgePressed = f.dodgePressed || (bits & BitDodgePressed);
  f.cycleLeft = f.cycleLeft || (bits & BitCycleLeft);
  f.cycleRight = f.cycleRight || (bits & BitCycleRight);
  f.pausePressed = f.pausePressed || (bits & BitPausePressed);
  return f;
}

// Inputs without presses take no place in the ring, so a stored entry never has bits 0. That
// leaves 0 free to mark a place not yet filled, which append relies on. Once the ring is full, the
// newest entry replaces the oldest.
void PressHistory::note(long long seq, int bits) {
  if ((bits & PressBits) == 0) return;
  recent_[next_] = {seq, bits & PressBits};
  next_ = (next_ + 1) % recent_.size();
}

void PressHistory::append(std::string& out, long long seq) const {
  bool any = false;
  // Oldest first, which is the ring's order from `next_`.
  for (std::size_t k = 0; k < recent_.size(); ++k) {
    const auto& [at, bits] = recent_[(next_ + k) % recent_.size()];
    const long long age = seq - at;
    // Skips unfilled places, the current input itself (age 0, when it was noted before packing)
    // and presses more than 12 inputs back. With seq 100, a press noted at 97 is written with age
    // 3.
    if (bits == 0 || age < 1 || age > PressHistoryInputs) continue;
    // The first pair written also opens the member, so nothing at all is appended when no entry
    // qualifies.
    out += any ? "," : R"(,"h":[)";
    any = true;
    out += '[';
    appendInt(out, age);
    out += ',';
    appendInt(out, bits);
    out += ']';
  }
  if (any) out += ']';
}

// Merges the repeated presses of the inputs strictly between afterSeq and beforeSeq. With seq 20,
// afterSeq 15 and beforeSeq 20, ages 1 to 4 (inputs 19 to 16) count, while age 5 is input 15 and
// is left out. This bound keeps a press that was already handled from acting again.
int missedPresses(const Json& message, long long seq, long long afterSeq, long long beforeSeq) {
  const Json* h = jsonMember(message, "h");
  if (!h || !h->is_array()) return 0;
  int bits = 0;
  for (const Json& entry : *h) {
    const long long age = whole(at(entry, 0));
    if (age < 1 || age > PressHistoryInputs || seq - age <= afterSeq) continue;
    if (seq - age >= beforeSeq) continue;
    // The mask admits presses only, so a message can't bring in held buttons by this way.
    bits |= static_cast<int>(whole(at(entry, 1)) & PressBits);
  }
  return bits;
}

// Gives the same message whether the current input's presses were noted in the history before or
// after this call, since append skips age 0. The fields x, y, d and b are the ones unpackInput
// reads back.
void packInput(std::string& out, const InputFrame& f, long long seq, int aimDir, int slot,
               const PressHistory* history) {
  const int bits = inputBits(f);
  out += R"({"t":"i","n":)";
  appendInt(out, seq);
  out += R"(,"s":)";
  appendInt(out, slot);
  out += R"(,"x":)";
  // Movement travels in hundredths: 0.5 is sent as 50, and anything beyond full deflection as 100
  // or -100.
  appendInt(out, std::clamp(wire(f.moveX, 100), -100LL, 100LL));
  out += R"(,"y":)";
  appendInt(out, std::clamp(wire(f.moveY, 100), -100LL, 100LL));
  out += R"(,"d":)";
  // The mask wraps the direction into 0 to 15, so 16 becomes 0 and -1 becomes 15.
  appendInt(out, aimDir & 15);
  out += R"(,"b":)";
  appendInt(out, bits);
  if (history) history->append(out, seq);
  out += '}';
}

// Holds the same four values as packInput, in the order repeatedInputs reads them by index. The
// count is left out for a single input, which the reader takes as 1.
void appendRepeated(std::string& out, const InputFrame& f, int aimDir, int count) {
  out += '[';
  appendInt(out, std::clamp(wire(f.moveX, 100), -100LL, 100LL));
  out += ',';
  appendInt(out, std::clamp(wire(f.moveY, 100), -100LL, 100LL));
  out += ',';
  appendInt(out, aimDir & 15);
  out += ',';
  appendInt(out, inputBits(f));
  if (count > 1) {
    out += ',';
    appendInt(out, count);
  }
  out += ']';
}

std::vector<InputFrame> repeatedInputs(const Json& message) {
  std::vector<InputFrame> out;
  const Json* pv = jsonMember(message, "pv");
  if (!pv || !pv->is_array()) return out;
  // The limit is tested both per entry and per copy, so neither a long list nor large counts can
  // take the result past MaxRepeatedInputs.
  for (std::size_t i = 0; i < pv->size() && out.size() < MaxRepeatedInputs; ++i) {
    const Json& e = (*pv)[i];
    // Rebuilding a small message lets unpackInput do the work, so repeated inputs get the same
    // scaling, clamping and flags as a normal one.
    const InputFrame f =
        unpackInput(Json{{"x", at(e, 0)}, {"y", at(e, 1)}, {"d", at(e, 2)}, {"b", at(e, 3)}});
    // A missing count means one input, and zero or a negative count is raised to one.
    const long long count =
        std::clamp(whole(at(e, 4, 1)), 1LL, static_cast<long long>(MaxRepeatedInputs));
    for (long long k = 0; k < count && out.size() < MaxRepeatedInputs; ++k) out.push_back(f);
  }
  return out;
}

InputFrame unpackInput(const Json& message) {
  InputFrame f;
  // Undoes the scale of 100 and clamps again, since the sender's own clamp can't be relied on: an
  // x of 250 is read as 1.
  f.moveX = std::clamp(number(message, "x") / 100, -1.0, 1.0);
  f.moveY = std::clamp(number(message, "y") / 100, -1.0, 1.0);
  const Vec2 aim = aimVector(number(message, "d"));
  f.aimX = aim.x;
  f.aimY = aim.y;
  const long long bits = whole(number(message, "b"));
  f.jump = bits & BitJump;
  f.jumpPressed = bits & BitJumpPressed;
  f.jumpReleased = bits & BitJumpReleased;
  f.shoot = bits & BitShoot;
  f.shootPressed = bits & BitShootPressed;
  f.dodgePressed = bits & BitDodgePressed;
  f.cycleLeft = bits & BitCycleLeft;
  f.cycleRight = bits & BitCycleRight;
  f.drop = bits & BitDrop;
  f.pausePressed = bits & BitPausePressed;
  return f;
}

// ---- snapshot ------------------------------------------------------------------------------

void packWorld(std::string& out, const Simulation& sim, long long tick, bool paused) {
  out += R"({"t":"s","k":)";
  appendInt(out, tick);
  out += R"(,"p":[)";
  for (std::size_t i = 0; i < sim.players.size(); ++i) {
    const Actor& p = sim.players[i];
    // The indices 0 to 14 are those of readPose. Speeds use the default scale of 1 and so lose
    // their fraction; the spawn and invulnerability timers travel in twentieths, so 1.5 s is sent
    // as 30.
    const long long values[15] = {wire(p.x, PosScale),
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
    if (i > 0) out += ',';
    out += '[';
    for (int k = 0; k < 15; ++k) {
      if (k > 0) out += ',';
      appendInt(out, values[k]);
    }
    out += ']';
  }
  out += R"(],"a":[)";
  for (std::size_t i = 0; i < sim.arrows.size(); ++i) {
    const Arrow& a = sim.arrows[i];
    // Arrows name their owner by id, but the wire carries the slot. It stays 0 when no archer has
    // that id.
    int ownerSlot = 0;
    for (const Actor& p : sim.players) {
      if (p.id == a.owner) ownerSlot = p.slot;
    }
    const long long values[8] = {
        a.id,       wire(a.x, PosScale), wire(a.y, PosScale),     wire(a.vx),
        wire(a.vy), kindCode(a.kind),    wire(a.life, TimeScale), ownerSlot};
    if (i > 0) out += ',';
    out += '[';
    for (int k = 0; k < 8; ++k) {
      if (k > 0) out += ',';
      appendInt(out, values[k]);
    }
    // A guest's shot names the input that fired it, so that the guest shows it once.
    if (a.launch > 0) {
      out += ',';
      appendInt(out, a.launch);
    }
    out += ']';
  }
  out += R"(],"st":[)";
  for (std::size_t i = 0; i < sim.players.size(); ++i) {
    if (i > 0) out += ',';
    appendInt(out, sim.players[i].stocks);
  }
  out += R"(],"sc":)";
  appendInt(out, sim.score);
  out += R"(,"r":)";
  // The key is preferred, with the plain result as the substitute when no key is set.
  appendText(out, sim.resultKey.empty() ? sim.result : sim.resultKey);
  out += R"(,"z":)";
  out += paused || sim.screen == Screen::Paused ? '1' : '0';
  // Per archer, the last of its player's inputs that the host has stepped.
  out += R"(,"ak":[)";
  for (std::size_t i = 0; i < sim.players.size(); ++i) {
    if (i > 0) out += ',';
    const auto slot = static_cast<std::size_t>(sim.players[i].slot);
    // A slot without a recorded input acknowledges 0. A negative slot becomes a huge unsigned
    // value and fails the same test.
    appendInt(out, slot < sim.inputSeq.size() ? sim.inputSeq[slot] : 0);
  }
  out += ']';

  const bool traps = sim.rules.traps;
  // The crown travels only in a duel whose rules turn it on. Without traps or crown the whole
  // member is left out, and the reader's extras stay empty.
  const bool crown = sim.rules.crown && isDuel(sim.mode);
  if (traps || crown) {
    out += R"(,"m":{"tp":[)";
    bool first = true;
    for (std::size_t i = 0; i < sim.platforms.size(); ++i) {
      const Platform& pl = sim.platforms[i];
      const int code = trapCode(pl.trap);
      if (code == 0) continue;
      // Armed traps never round down to "spent".
      const long long t =
          pl.trapT < 0 ? -1 : (pl.trapT == 0 ? 0 : std::max(1LL, wire(pl.trapT, TimeScale)));
      if (!first) out += ',';
      first = false;
      out += '[';
      // Platforms without a trap are skipped, so the index has to travel with each entry.
      appendInt(out, static_cast<long long>(i));
      out += ',';
      appendInt(out, code);
      out += ',';
      // An armed timer of 0.01 s scales to 0.2 and would round to 0; it is sent as 1 instead,
      // which the reader turns into 0.05 s.
      appendInt(out, t);
      out += ']';
    }
    out += ']';
    if (crown) {
      // Stays -1 when no archer's id matches the crown's holder.
      int holder = -1;
      for (const Actor& p : sim.players) {
        if (p.id == sim.crown.holder) holder = p.slot;
      }
      out += R"(,"sd":[)";
      const long long values[6] = {sim.sudden ? 1 : 0,
                                   wire(sim.clock, TimeScale),
                                   wire(sim.crown.x, PosScale),
                                   wire(sim.crown.y, PosScale),
                                   holder,
                                   sim.crown.alive ? 1 : 0};
      for (int k = 0; k < 6; ++k) {
        if (k > 0) out += ',';
        appendInt(out, values[k]);
      }
      out += ']';
    }
    out += '}';
  }
  out += '}';
}

// Reads each value by its index through at, so a short entry from another peer gives defaults
// instead of failing. The positions mirror those written by packWorld.
Pose readPose(const Json& e) {
  Pose p;
  p.x = at(e, 0) / PosScale;
  p.y = at(e, 1) / PosScale;
  p.vx = at(e, 2);
  p.vy = at(e, 3);
  p.hp = static_cast<int>(whole(at(e, 4)));
  p.aimDir = static_cast<int>(whole(at(e, 5)) & 15);
  p.facing = at(e, 6, 1) < 0 ? -1 : 1;
  const long long anim = whole(at(e, 7));
  // Only 0 to 3 are accepted before the cast; any other number is shown as idle.
  p.anim = anim >= 0 && anim <= 3 ? static_cast<Anim>(anim) : Anim::Idle;
  // kindOf returns a view into ArrowTable, not into the message, so the pose stays valid after the
  // parsed JSON is gone.
  p.arrow = kindOf(whole(at(e, 8)));
  p.stocks = static_cast<int>(whole(at(e, 9)));
  p.dead = at(e, 10) != 0;
  p.spawnT = at(e, 11) / TimeScale;
  p.invuln = at(e, 12) / TimeScale;
  p.frame = static_cast<int>(whole(at(e, 13)));
  p.kills = static_cast<int>(whole(at(e, 14)));
  return p;
}

ArrowPose readArrow(const Json& e) {
  ArrowPose a;
  a.id = static_cast<int>(whole(at(e, 0)));
  a.x = at(e, 1) / PosScale;
  a.y = at(e, 2) / PosScale;
  a.vx = at(e, 3);
  a.vy = at(e, 4);
  a.kind = kindOf(whole(at(e, 5)));
  a.life = at(e, 6) / TimeScale;
  a.owner = static_cast<int>(whole(at(e, 7)));
  a.launch = whole(at(e, 8));
  return a;
}

SnapFrame readSnapshot(const Json& m, double atMs) {
  SnapFrame s;
  s.at = atMs;
  s.tick = whole(number(m, "k"));
  if (const Json* p = jsonMember(m, "p"); p && p->is_array()) {
    for (const Json& e : *p) s.players.push_back(readPose(e));
  }
  if (const Json* a = jsonMember(m, "a"); a && a->is_array()) {
    for (const Json& e : *a) s.arrows.push_back(readArrow(e));
  }
  if (const Json* st = jsonMember(m, "st"); st && st->is_array()) {
    // The list starts with two zeros, which would otherwise stay in front of the received values.
    // They remain only when the member is missing.
    s.stocks.clear();
    for (std::size_t i = 0; i < st->size(); ++i)
      s.stocks.push_back(static_cast<int>(whole(at(*st, i))));
  }
  s.score = whole(number(m, "sc"));
  if (const Json* r = jsonMember(m, "r"); r && r->is_string()) s.result = r->get<std::string>();
  s.paused = number(m, "z") != 0;
  if (const Json* ak = jsonMember(m, "ak"); ak && ak->is_array()) {
    // At most four acknowledgements are kept, however long the received list is.
    for (std::size_t i = 0; i < ak->size() && i < 4; ++i) s.acks.push_back(whole(at(*ak, i)));
  }
  if (const Json* x = jsonMember(m, "m"); x && x->is_object()) {
    WorldExtras extras;
    if (const Json* tp = jsonMember(*x, "tp"); tp && tp->is_array()) {
      for (const Json& e : *tp) {
        const long long code = whole(at(e, 1));
        // Entries with an unknown code are dropped rather than shown as one of the two known
        // traps.
        if (code != 1 && code != 2) continue;
        TrapPose t;
        t.platform = static_cast<int>(whole(at(e, 0)));
        t.trap = code == 1 ? "crack" : "nova";
        // A missing or negative timer means idle and stays exactly -1. It must not be scaled,
        // since -1 / 20 would give -0.05.
        const double v = at(e, 2, -1);
        t.trapT = v < 0 ? -1 : v / TimeScale;
        extras.traps.push_back(t);
      }
    }
    if (const Json* sd = jsonMember(*x, "sd"); sd && sd->is_array()) {
      SuddenPose d;
      d.sudden = at(*sd, 0) != 0;
      d.clock = at(*sd, 1) / TimeScale;
      // The fallbacks are wire values: 4800 / 10 and 900 / 10 give 480 and 90, the defaults of
      // SuddenPose.
      d.crownX = at(*sd, 2, 4800) / PosScale;
      d.crownY = at(*sd, 3, 900) / PosScale;
      d.holder = static_cast<int>(whole(at(*sd, 4, -1)));
      d.alive = at(*sd, 5) != 0;
      extras.sudden = d;
    }
    // Set whenever the member is an object, even with no traps in it, so an empty trap list can be
    // told from a snapshot that carries no extras.
    s.extras = std::move(extras);
  }
  return s;
}

} // namespace belvane
