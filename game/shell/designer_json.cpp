/*
 * Turns the editor's state, the arena's place on the canvas and the lists of templates and stored
 * maps into JSON text. The builders only read the editor, and what is absent, such as a selection
 * or a map id, is sent as null so that the keys stay the same.
 */
#include "game/shell/designer_json.hpp"

#include "game/model/arena_templates.hpp"
#include "game/model/json.hpp"
#include "game/model/map_library.hpp"

namespace belvane {

std::string designerJson(const LevelEditor& e) {
  const ArenaDef& d = e.def;
  Json selected = nullptr;
  Json plat = nullptr;
  // The box() test comes before the index into platforms below; a selection for which it finds
  // nothing is sent as null.
  if (e.selected && e.box(*e.selected)) {
    selected = {{"t", pieceKindId(e.selected->t)}, {"i", e.selected->i}};
    if (e.selected->t == PieceKind::Plat) {
      const PlatformDef& p = d.platforms[std::size_t(e.selected->i)];
      // A platform without a kind of its own is sent with the default for its oneWay flag, so the
      // page gets a name to show.
      plat = {{"kind", p.kind.empty() ? std::string(defaultKind(p.oneWay)) : p.kind},
              {"w", jsonNumber(p.w)},
              {"h", jsonNumber(p.h)},
              {"trap", p.trap ? Json(*p.trap) : Json(nullptr)}};
    }
  }
  Json drawing = nullptr;
  if (e.drawing) drawing = {{"w", jsonNumber(e.drawing->w)}, {"h", jsonNumber(e.drawing->h)}};
  Json issues = Json::array();
  for (const std::string& text : e.issues()) issues.push_back(text);
  const EditorStats s = e.stats();
  const Json out = {
      {"tool", toolId(e.tool)},
      {"wave", e.wave},
      {"wrapY", d.wrapY},
      {"name", d.name},
      {"bg", d.bg},
      {"theme", d.theme},
      {"mirror", e.mirror},
      {"showGrid", e.showGrid},
      {"spawnSlot", e.spawnSlot},
      {"enemyKind", e.enemyKind},
      {"dirty", e.dirty},
      {"id", e.id ? Json(*e.id) : Json(nullptr)},
      {"selected", selected},
      {"plat", plat},
      {"drawing", drawing},
      {"status", e.statusT > 0 ? e.status : std::string()},
      {"issues", issues},
      {"stats",
       {{"plats", s.plats}, {"pits", s.pits}, {"enemies", s.enemies}, {"waves", s.waves}}}};
  return dumpJson(out);
}

std::string designerArenaJson(const LevelEditor& e) {
  const EditorView& v = e.lastView;
  // Canvas pixels per CSS pixel: cw 1600 over dw 800 gives 2, so an ox of 100 is sent as 50. A
  // size of 0 counts as 1, which avoids a division by zero.
  const double rx = (v.cw > 0 ? v.cw : 1) / (v.dw > 0 ? v.dw : 1);
  const double ry = (v.ch > 0 ? v.ch : 1) / (v.dh > 0 ? v.dh : 1);
  return dumpJson(Json{{"x", jsonNumber(v.ox / rx)},
                       {"y", jsonNumber(v.oy / ry)},
                       {"w", jsonNumber(ArenaW * v.scale / rx)},
                       {"h", jsonNumber(ArenaH * v.scale / ry)}});
}

std::string designerListsJson(Storage& storage) {
  Json templates = Json::array();
  for (const ArenaTemplate& t : templateArenas()) {
    templates.push_back({{"id", t.id}, {"name", t.name}});
  }
  Json maps = Json::array();
  for (const MapEntry& m : listMaps(storage)) {
    maps.push_back({{"id", m.id},
                    {"name", m.name},
                    {"updated", m.updated ? jsonNumber(*m.updated) : Json(nullptr)}});
  }
  return dumpJson(Json{{"templates", templates}, {"maps", maps}});
}

} // namespace belvane
