/*
 * Converts arena definitions to and from JSON and normalises what comes in. Parsed text goes to
 * normalizeArena, which fills in defaults, raises small sizes to their minimum and rejects the
 * whole arena when a required part is malformed; the small readers signal that by returning false.
 * Saving goes from definition to JSON, through normalizeArena and back to JSON, so the written
 * text already has the defaults and limits applied.
 */
#include "game/model/arena_json.hpp"

#include <algorithm>
#include <cmath>

namespace belvane {

namespace {

// JavaScript-style truth value of a stored field.
bool truthy(const Json* v) {
  if (!v) return false;
  switch (v->type()) {
  case Json::value_t::null:
  case Json::value_t::discarded:
    return false;
  case Json::value_t::boolean:
    return v->get<bool>();
  case Json::value_t::number_integer:
  case Json::value_t::number_unsigned:
  case Json::value_t::number_float: {
    const double d = v->get<double>();
    return d != 0 && !std::isnan(d);
  }
  // Only the length counts, so the text "false" is true here.
  case Json::value_t::string:
    return !v->get_ref<const std::string&>().empty();
  default:
    return true; // objects, arrays, binary
  }
}

bool absent(const Json* v) {
  return !v || v->is_null();
}

int toInt(double d) {
  // The negated comparison also catches NaN, which fails every ordering test. Both ends are
  // clamped before the cast because converting an out-of-range double to int is undefined; in
  // range, the cast drops the fraction.
  if (!(d > -2147483647.0)) return std::isnan(d) ? 0 : -2147483647;
  if (d > 2147483647.0) return 2147483647;
  return static_cast<int>(d);
}

// Reads numeric fields of an object; false when the value is not an object or a field is not a
// number.
bool readNumbers(const Json& v, std::initializer_list<std::pair<const char*, double*>> fields) {
  if (!v.is_object()) return false;
  for (const auto& [key, out] : fields) {
    const Json* f = jsonMember(v, key);
    // Fields are stored as they are read, so a failure can leave earlier ones overwritten. The
    // callers then give up the whole arena, and the partial values go with it.
    if (!f || !f->is_number()) return false;
    *out = f->get<double>();
  }
  return true;
}

// A spawn point: absent -> the fallback; present -> must be a point.
bool readPoint(const Json& d, const char* key, SpawnPoint fallback, SpawnPoint& out) {
  const Json* v = jsonMember(d, key);
  if (absent(v)) {
    out = fallback;
    return true;
  }
  // A point that lacks x or y fails; it does not borrow the coordinate from the fallback.
  return readNumbers(*v, {{"x", &out.x}, {"y", &out.y}});
}

// A list field: absent -> empty; present -> must be a list.
bool listField(const Json& d, const char* key, const Json*& out) {
  const Json* v = jsonMember(d, key);
  if (absent(v)) {
    // A null pointer with a true result means there is no list, which the caller skips without an
    // error.
    out = nullptr;
    return true;
  }
  if (!v->is_array()) return false;
  out = v;
  return true;
}

bool readPlatform(const Json& v, PlatformDef& p) {
  if (!readNumbers(v, {{"x", &p.x}, {"y", &p.y}, {"w", &p.w}, {"h", &p.h}})) return false;
  p.w = std::max(MinPlatformW, p.w);
  p.h = std::max(MinPlatformH, p.h);
  p.oneWay = truthy(jsonMember(v, "oneWay"));
  const Json* theme = jsonMember(v, "theme");
  // A theme of the wrong type falls back to 0, whereas a bad position or size rejects the platform
  // and with it the arena.
  p.theme = theme && theme->is_number() ? toInt(theme->get<double>()) : 0;
  const Json* kind = jsonMember(v, "kind");
  p.kind =
      kind && kind->is_string() ? kind->get<std::string>() : std::string(defaultKind(p.oneWay));
  const Json* trap = jsonMember(v, "trap");
  if (trap && trap->is_string()) p.trap = trap->get<std::string>();
  return true;
}

bool readWave(const Json* v, Wave& wave) {
  // A null entry in the wave list still counts as a wave, an empty one.
  if (absent(v)) return true;
  if (!v->is_array()) return false;
  for (const Json& e : *v) {
    if (!e.is_object()) return false;
    const Json* kind = jsonMember(e, "kind");
    // Unknown kinds cannot be spawned (no size, no hit points): the entry is dropped.
    if (!kind || !kind->is_string() || !isEnemyKind(kind->get_ref<const std::string&>())) {
      continue;
    }
    WaveSpawn s;
    s.kind = kind->get<std::string>();
    // Coordinates are checked only after the kind is accepted: an unknown kind with bad
    // coordinates is merely dropped, but a known kind with bad ones rejects the arena.
    if (!readNumbers(e, {{"x", &s.x}, {"y", &s.y}})) return false;
    wave.push_back(std::move(s));
  }
  return true;
}

Json pointJson(const SpawnPoint& p) {
  Json o = Json::object();
  o["x"] = jsonNumber(p.x);
  o["y"] = jsonNumber(p.y);
  return o;
}

} // namespace

// Cuts UTF-8 text to a limit counted in UTF-16 units without splitting a character; the lead byte
// gives the length of each sequence.
std::string cutArenaName(std::string_view s, std::size_t limit) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t len = 1;
    if (lead >= 0xF0)
      len = 4;
    else if (lead >= 0xE0)
      len = 3;
    else if (lead >= 0xC0)
      len = 2;
    // A four-byte sequence needs a surrogate pair, hence two units. With a limit of 28, 27 plain
    // letters followed by such a character stop at 27, since 27 + 2 exceeds 28.
    const std::size_t u = len == 4 ? 2 : 1;
    if (units + u > limit) break;
    units += u;
    // A sequence broken off at the end of the text would carry i past it, and substr must not
    // count bytes that are not there.
    i = std::min(s.size(), i + len);
  }
  return std::string(s.substr(0, i));
}

std::optional<ArenaDef> normalizeArena(const Json& d) {
  if (!d.is_object()) return std::nullopt;
  ArenaDef out;

  const Json* name = jsonMember(d, "name");
  if (!absent(name)) {
    // A name of the wrong type rejects the arena, while a wrong background, theme or wrap flag
    // below is replaced or converted.
    if (!name->is_string()) return std::nullopt;
    out.name = name->get<std::string>();
  }
  if (out.name.empty()) out.name = "Untitled";
  out.name = cutArenaName(out.name);

  const Json* bg = jsonMember(d, "bg");
  out.bg = bg && bg->is_string() ? bg->get<std::string>() : std::string();
  if (out.bg.empty()) out.bg = "crypt";

  const Json* theme = jsonMember(d, "theme");
  out.theme = theme && theme->is_number() ? toInt(theme->get<double>()) : 0;
  out.wrapY = truthy(jsonMember(d, "wrapY"));

  SpawnPoint p3, p4;
  if (!readPoint(d, "p1", {80, 460}, out.p1) || !readPoint(d, "p2", {860, 460}, out.p2) ||
      !readPoint(d, "p3", {240, 300}, p3) || !readPoint(d, "p4", {700, 300}, p4)) {
    return std::nullopt;
  }
  // Both points are set even when the input lacks them, so spawnPoint uses its derived positions
  // only for definitions that did not come through here.
  out.p3 = p3;
  out.p4 = p4;

  const Json* pits = nullptr;
  const Json* platforms = nullptr;
  const Json* waves = nullptr;
  if (!listField(d, "pits", pits) || !listField(d, "platforms", platforms) ||
      !listField(d, "waves", waves)) {
    return std::nullopt;
  }
  if (pits) {
    for (const Json& v : *pits) {
      PitDef pit;
      if (!readNumbers(v, {{"x", &pit.x}, {"y", &pit.y}, {"w", &pit.w}, {"h", &pit.h}})) {
        return std::nullopt;
      }
      pit.w = std::max(MinPitW, pit.w);
      pit.h = std::max(MinPitH, pit.h);
      out.pits.push_back(pit);
    }
  }
  if (platforms) {
    for (const Json& v : *platforms) {
      PlatformDef p;
      if (!readPlatform(v, p)) return std::nullopt;
      out.platforms.push_back(std::move(p));
    }
  }
  if (waves && !waves->empty()) {
    // Waves past the limit are not even read, so a malformed fourth wave does not reject the
    // arena.
    const std::size_t keep = std::min(MaxWaves, waves->size());
    for (std::size_t i = 0; i < keep; ++i) {
      Wave wave;
      if (!readWave(&(*waves)[i], wave)) return std::nullopt;
      out.waves.push_back(std::move(wave));
    }
  } else {
    // A missing or empty list becomes one empty wave, so a normalised arena has at least one.
    out.waves.emplace_back();
  }
  return out;
}

Json arenaToJson(const ArenaDef& def) {
  Json o = Json::object();
  o["name"] = def.name;
  o["bg"] = def.bg;
  o["theme"] = def.theme;
  o["wrapY"] = def.wrapY;
  o["p1"] = pointJson(def.p1);
  o["p2"] = pointJson(def.p2);
  if (def.p3) o["p3"] = pointJson(*def.p3);
  if (def.p4) o["p4"] = pointJson(*def.p4);
  Json pits = Json::array();
  for (const PitDef& p : def.pits) {
    Json e = Json::object();
    e["x"] = jsonNumber(p.x);
    e["y"] = jsonNumber(p.y);
    e["w"] = jsonNumber(p.w);
    e["h"] = jsonNumber(p.h);
    pits.push_back(std::move(e));
  }
  o["pits"] = std::move(pits);
  Json platforms = Json::array();
  for (const PlatformDef& p : def.platforms) {
    Json e = Json::object();
    e["x"] = jsonNumber(p.x);
    e["y"] = jsonNumber(p.y);
    e["w"] = jsonNumber(p.w);
    e["h"] = jsonNumber(p.h);
    e["oneWay"] = p.oneWay;
    e["theme"] = p.theme;
    e["kind"] = p.kind;
    // No trap is written as an explicit null, which readPlatform takes as none because it accepts
    // only strings.
    e["trap"] = p.trap ? Json(*p.trap) : Json(nullptr);
    platforms.push_back(std::move(e));
  }
  o["platforms"] = std::move(platforms);
  Json waves = Json::array();
  for (const Wave& w : def.waves) {
    Json list = Json::array();
    for (const WaveSpawn& s : w) {
      Json e = Json::object();
      e["kind"] = s.kind;
      e["x"] = jsonNumber(s.x);
      e["y"] = jsonNumber(s.y);
      list.push_back(std::move(e));
    }
    waves.push_back(std::move(list));
  }
  o["waves"] = std::move(waves);
  return o;
}

std::string arenaText(const ArenaDef& def) {
  const std::optional<ArenaDef> normal = normalizeArena(arenaToJson(def));
  // A definition that normalising rejects gives empty text.
  if (!normal) return {};
  return dumpJson(arenaToJson(*normal), 2);
}

std::optional<ArenaDef> parseArenaText(std::string_view text) {
  const Json value = parseJson(text);
  if (value.is_discarded()) return std::nullopt;
  return normalizeArena(value);
}

ArenaDef cloneArena(const ArenaDef& def) {
  return def;
}

} // namespace belvane
