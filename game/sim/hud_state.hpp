#pragma once
// What the screens show of a match, as the simulation fills it (`Simulation::hud`). The shell
// completes the fields it owns (pads, online session) before pushing it to the page.
#include "game/model/palettes.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace belvane {

// Shown briefly when an archer kills another archer.
struct DeathSplash {
  int id = 0;                             // the count of splashes so far
  int slot = 0;                           // the killer's slot
  int kills = 0;                          // the killer's kills
  std::vector<std::pair<int, int>> board; // (slot, kills) of every archer in players order
};

struct FighterInfo {
  int slot = 0;
  int hp = 0;
  int max = 2;
  int stocks = 0;
  int kills = 0;
  std::string arrow = "bolt";
  bool you = false;
  bool left = false; // online: its player left the match
};

struct LobbySeat {
  int slot = 0;
  bool filled = false;
  bool you = false;
};

// One other page of an online room as this page reaches it.
struct NetLink {
  int slot = -1;               // its seat, -1 without one
  std::optional<double> rttMs; // last measured round trip over its direct channel
  bool relay = false;          // served through the host's hub, not a direct channel
  std::string turn;            // the TURN server its direct channel goes through, or empty
  bool operator==(const NetLink&) const = default;
};

struct HudState {
  std::string screen = "menu";
  std::string mode = "ascent";
  int floor = 1;
  int floors = 5;
  long long score = 0;
  long long best = 0;
  int p1hp = 2, p1max = 2;
  int p2hp = 0, p2max = 2;
  std::string p1arrow = "bolt", p2arrow = "bolt";
  int p1stocks = 3, p2stocks = 5;
  int pads = 0;
  std::string banner;
  int bannerSlot = -1; // the archer the banner is about, shown in its colour; -1 none
  std::string result, resultKey;
  int difficulty = 4;
  std::string floorName;
  int combo = 0;
  std::vector<std::string> unlocked{"bolt"};
  bool p2active = false;
  std::vector<FighterInfo> fighters;
  std::vector<LobbySeat> lobbySeats{
      {0, false, true}, {1, false, false}, {2, false, false}, {3, false, false}};
  bool canStart = false;
  std::optional<std::string> netRole; // none, "host" or "guest"
  std::string netCode;
  std::string netStatus = "idle";
  std::optional<double> netRtt;
  std::string netError;
  bool netDirect = false;
  std::string netTurn; // the TURN server that the direct link of netDirect goes through, or empty
  bool netReconnecting = false;  // a peer of the running match has gone quiet
  bool netWaiting = false;       // a guest without a seat in the running match
  bool netWatching = false;      // a guest without a seat that shows the running match
  bool netHostLeft = false;      // a guest whose host has left: no match can follow here
  bool netAlone = false;         // a host with no other page left in its room
  std::vector<NetLink> netLinks; // every other page of the room, in the mesh's order
  double clock = 0;
  bool sudden = false;
  int streak = 0;
  bool showClock = false;
  int killGoal = 0;
  std::optional<DeathSplash> deathSplash;
  int finalKill = -1; // the killer's slot while the deciding kill plays again, else -1
  ColourVision colourVision = ColourVision::Default; // the palette every slot colour comes from
  bool shapeMarks = false;                           // the slots' shapes show beside them
};

} // namespace belvane
