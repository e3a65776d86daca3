/*
 * Turns the HUD record into one JSON object. The lists and the optional death splash are built
 * first as values of their own, then placed among the plain fields, and the whole is dumped to
 * text. An optional value that is absent is written as null, so its key is there in either case.
 */
#include "game/shell/hud_json.hpp"

#include "game/model/json.hpp"

namespace belvane {

std::string hudToJson(const HudState& h) {
  Json fighters = Json::array();
  for (const FighterInfo& f : h.fighters) {
    fighters.push_back({{"slot", f.slot},
                        {"hp", f.hp},
                        {"max", f.max},
                        {"stocks", f.stocks},
                        {"kills", f.kills},
                        {"arrow", f.arrow},
                        {"you", f.you},
                        {"left", f.left}});
  }
  Json seats = Json::array();
  for (const LobbySeat& s : h.lobbySeats) {
    seats.push_back({{"slot", s.slot}, {"filled", s.filled}, {"you", s.you}});
  }
  Json links = Json::array();
  for (const NetLink& l : h.netLinks) {
    // A link without a round-trip time gets null, which a reader can tell from a time of 0. Both
    // arms are wrapped in Json because the conditional operator needs one common type.
    links.push_back({{"slot", l.slot},
                     {"rtt", l.rttMs ? Json(*l.rttMs) : Json(nullptr)},
                     {"relay", l.relay},
                     {"turn", l.turn}});
  }
  // Stays null when there is no splash to show.
  Json splash = nullptr;
  if (h.deathSplash) {
    Json board = Json::array();
    for (const auto& [slot, kills] : h.deathSplash->board) {
      board.push_back({{"slot", slot}, {"kills", kills}});
    }
    splash = {{"id", h.deathSplash->id},
              {"slot", h.deathSplash->slot},
              {"kills", h.deathSplash->kills},
              {"board", board}};
  }
  // The palette goes whole, by slot, so the screens hold no colour table of their own.
  Json palette = Json::array();
  // The place in the list is the slot. The colours follow the colour vision setting, while the
  // shape follows the slot alone.
  for (std::size_t slot = 0; slot < playerColors(h.colourVision).size(); ++slot) {
    const PlayerColor& c = playerColors(h.colourVision)[slot];
    palette.push_back({{"name", c.name},
                       {"hex", c.hex},
                       {"rgb", c.rgb},
                       {"heart", c.heart},
                       {"shape", slotShapeId(slotShape(int(slot)))}});
  }
  // The keys are spelled out by hand: renaming a field of HudState does not rename its key, and a
  // new field stays out of the text until it gets a line here.
  const Json out = {
      {"screen", h.screen},
      {"mode", h.mode},
      {"floor", h.floor},
      {"floors", h.floors},
      {"score", h.score},
      {"best", h.best},
      {"p1hp", h.p1hp},
      {"p1max", h.p1max},
      {"p2hp", h.p2hp},
      {"p2max", h.p2max},
      {"p1arrow", h.p1arrow},
      {"p2arrow", h.p2arrow},
      {"p1stocks", h.p1stocks},
      {"p2stocks", h.p2stocks},
      {"pads", h.pads},
      {"banner", h.banner},
      {"bannerSlot", h.bannerSlot},
      {"result", h.result},
      {"resultKey", h.resultKey},
      {"difficulty", h.difficulty},
      {"floorName", h.floorName},
      {"combo", h.combo},
      {"unlocked", h.unlocked},
      {"p2active", h.p2active},
      {"fighters", fighters},
      {"lobbySeats", seats},
      {"canStart", h.canStart},
      {"netRole", h.netRole ? Json(*h.netRole) : Json(nullptr)},
      {"netCode", h.netCode},
      {"netStatus", h.netStatus},
      {"netRtt", h.netRtt ? Json(*h.netRtt) : Json(nullptr)},
      {"netError", h.netError},
      {"netDirect", h.netDirect},
      {"netTurn", h.netTurn},
      {"netReconnecting", h.netReconnecting},
      {"netWaiting", h.netWaiting},
      {"netWatching", h.netWatching},
      {"netHostLeft", h.netHostLeft},
      {"netAlone", h.netAlone},
      {"netLinks", links},
      {"clock", h.clock},
      {"sudden", h.sudden},
      {"streak", h.streak},
      {"showClock", h.showClock},
      {"killGoal", h.killGoal},
      {"deathSplash", splash},
      {"finalKill", h.finalKill},
      {"colourVision", colourVisionId(h.colourVision)},
      {"shapeMarks", h.shapeMarks},
      {"palette", palette},
  };
  return dumpJson(out);
}

} // namespace belvane
