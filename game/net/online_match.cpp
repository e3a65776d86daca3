// Leavers, returners and watchers of an online match, and the room as the HUD shows it.
#include "game/net/online_match.hpp"

#include "game/net/online_steps.hpp"

#include <algorithm>

namespace belvane {

namespace {

// Applies membership changes to the running match and copies the session's state into the HUD. The
// host's leave and return handlers change the archers at once, while a guest re-reads the
// membership and brings its archers in line with it. A paused match still counts as in play, so
// someone can leave or return during a pause.
bool inPlay(const Simulation& sim) {
  return sim.screen == Screen::Playing || sim.screen == Screen::Paused;
}

} // namespace

void netLost(NetSession& net, Simulation& sim) {
  if (inPlay(sim)) {
    // Finish first: netMatchEnded captures the world as it stands, so the result must already be
    // in it. On a guest that call returns at once.
    sim.finish("left");
    // Ended between steps: the guests who stay learn it from the host's final snapshot.
    netMatchEnded(net, sim);
  } else {
    net.status = "failed";
    // An error already set is kept.
    if (net.error.empty()) net.error = "Friend disconnected";
  }
}

void netPlayerLeft(NetSession& net, Simulation& sim, int slot) {
  if (!inPlay(sim)) return;
  if (sim.players.size() <= 2) {
    netLost(net, sim);
    return;
  }
  sim.dropArcher(slot);
  // Dropping an archer can end the match. No later step would report that, since netAfterStep
  // sends only when the screen was or is Playing.
  if (!inPlay(sim)) netMatchEnded(net, sim);
}

void netPlayerBack(Simulation& sim, int slot) {
  if (inPlay(sim)) sim.returnArcher(slot);
}

void followMembers(const NetSession& net, Simulation& sim) {
  // Set even outside play; negative while this page steers no archer.
  sim.localSlot = net.playingSlot();
  if (!inPlay(sim)) return;
  const MatchMembership& members = net.membership();
  for (std::size_t i = 0; i < sim.players.size(); ++i) {
    const int slot = static_cast<int>(i);
    if (members.away(slot)) {
      sim.dropArcher(slot);
      // Snapshots from before the leaving, still being shown, must not bring it back.
      sim.players[i].dead = true;
    } else {
      // Runs before each guest step, so both calls repeat for an unchanged slot.
      sim.returnArcher(slot);
    }
  }
}

void fillNetHud(HudState& h, const NetSession& net, Screen screen) {
  h.netRole = std::string(netModeId(net.role));
  h.netCode = net.code;
  h.netStatus = net.status;
  h.netError = net.error;
  h.netRtt = net.shownRtt();
  h.netDirect = net.direct();
  h.netTurn = net.turnServer();
  h.netReconnecting = net.reconnecting();
  h.netWaiting = net.waitingForSeat() && !net.started;
  h.netWatching = net.watching();
  h.netHostLeft = net.hostLeft();
  h.netAlone = net.isHost() && !net.othersPresent();
  for (const PeerReport& p : net.peers) {
    if (!net.carriesMatch(p.id)) continue;
    const bool direct = net.directTo(p.id);
    // Appended without clearing, so links already in `h` stay.
    h.netLinks.push_back({net.seatOf(p.id), p.rttMs, !direct, direct ? p.turnServer : ""});
  }
  bool any = false;
  for (LobbySeat& seat : h.lobbySeats) {
    // The host fills slot 0 even without an entry in `seats`.
    seat.filled = (seat.slot == 0 && net.isHost()) ||
                  std::any_of(net.seats.begin(), net.seats.end(),
                              [&](const auto& entry) { return entry.second == seat.slot; });
    seat.you = seat.slot == net.localSlot && !net.waitingForSeat();
    any = any || seat.filled;
  }
  // Needs at least one lobby seat.
  if (!any) h.lobbySeats[0].filled = true;
  h.canStart = net.isHost() && net.seatCount() >= 2 && screen == Screen::Lobby;
}

} // namespace belvane
