// The online session: identities, seats, the start handshake, the two delivery paths and the
// dispatch of every game message (see net_session.hpp for its place in the frame).
#include "game/net/net_session.hpp"

#include "game/model/arena_json.hpp"
#include "game/model/constants.hpp"
#include "game/net/compact_snapshot.hpp"
#include "game/net/seat_key.hpp"
#include "game/net/sync_codec.hpp"
#include "game/sim/arrow.hpp"

#include <algorithm>
#include <cmath>

namespace belvane {

namespace {

constexpr std::string_view Base36 = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr int IdChars = 7;
constexpr double SeatWordGapMs = 1000; // a guest's "seat" or "back" is not repeated sooner
constexpr std::size_t HashDigits = 64; // a seat hash: SHA-256 in hexadecimal

std::string typeOf(const Json& message) {
  const Json* t = jsonMember(message, "t");
  return t && t->is_string() ? t->get<std::string>() : std::string();
}

} // namespace

std::string roomName(std::string_view code) {
  std::string room = "bv";
  room.append(code);
  return room;
}

std::string makeRoomCode(const RandomSource& random) {
  return std::to_string(10000 + randomIndex(random, 90000));
}

std::string joinCodeOf(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (c >= '0' && c <= '9' && digits.size() < 5) digits += c;
  }
  return digits.size() == 5 ? digits : std::string();
}

NetSession::NetSession(NetMode role_, std::string code_, Transport& transport,
                       const RandomSource& random, std::function<double()> clock,
                       NetCallbacks callbacks)
    : role(role_), code(std::move(code_)), transport_(transport), clock_(std::move(clock)),
      callbacks_(std::move(callbacks)) {
  status = isHost() ? "waiting" : "connecting";
  localSlot = isHost() ? 0 : 1;
  char id[IdChars + 1];
  id[0] = isHost() ? 'h' : 'g';
  for (int i = 1; i <= IdChars; ++i)
    id[i] = Base36[static_cast<std::size_t>(randomIndex(random, 36))];
  selfId.assign(id, sizeof id);
  scratch_.reserve(4096);
  transport_.join(roomName(code), selfId, isHost() ? "Host" : "Guest", isHost());
}

// ---- the mesh's reports ------------------------------------------------------------------------

void NetSession::onRoster(const std::vector<std::string>& ids, const std::string& host) {
  const std::vector<std::string> before = std::move(rosterIds);
  rosterIds = ids;
  roster = static_cast<int>(ids.size());
  if (!isHost() && hostId_.empty() && host != selfId) hostId_ = host;
  // A watched peer the hub no longer lists has left, whatever the mesh reported before.
  if (started) {
    for (const std::string& id : watched()) {
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) depart(id, false);
    }
  }
  if (isHost()) {
    assignSeats();
    // A page that arrives while a match runs learns it at once: to watch it, or to take back
    // a seat held for it.
    const bool arrived = std::any_of(ids.begin(), ids.end(), [&](const std::string& id) {
      return id != selfId && std::find(before.begin(), before.end(), id) == before.end();
    });
    if (arrived && inPlay_) resendStart();
  }
  maybeStart();
}

void NetSession::onRefused() {
  if (started || status == "idle") return;
  status = "failed";
  error = isHost() ? "That code is in use: host again" : "That room is full";
}

void NetSession::onPeers(std::vector<PeerReport> list) {
  peers = std::move(list);
  for (const PeerReport& p : peers) {
    if (p.connectionState != "connected") continue;
    rtt = p.rttMs;
    status = "connected";
    break;
  }
  maybeStart();
}

void NetSession::onMessage(const std::string& from, const Json& message, double atMs) {
  heard(from);
  handle(from, message, atMs);
}

void NetSession::onBus(const std::string& from, const Json& message, double atMs) {
  // The bus is read a poll late: only a peer without a direct channel is heard through it.
  if (!transport_.directTo(from)) heard(from);
  // The direct copies arrive while the sender's `state` channel is open. A "bye" is the
  // exception: a page that is closing sends it on channels it tears down at once, so the
  // relayed copy may be the only one that arrives.
  if (transport_.directTo(from) && typeOf(message) != "bye") return;
  handle(from, message, atMs);
}

void NetSession::watch(double nowMs, bool inPlay) {
  if (inPlay && !inPlay_) {
    // A match (re)starts: nobody has been quiet yet.
    for (auto& [id, at] : heardAt_) at = nowMs;
    inputAt_.fill(nowMs);
  }
  inPlay_ = inPlay;
  if (!started || status == "idle") return;
  if (isHost() && members_.releaseExpired(nowMs)) sendReliable(seatsMessage("hello"));
  // A guest speaks for its seat again every second until the host holds it: a word can reach the
  // host before it counts a seat as away, or go missing while a new link opens, and the host's
  // seat messages that prompt one come only when the seats change.
  if (!isHost() && nowMs - lastSeatCheckAt_ >= SeatWordGapMs) {
    lastSeatCheckAt_ = nowMs;
    speakForSeat();
    if (status == "failed") return; // a full room, closed
  }
  if (nowMs - lastStateAt_ >= KeepAliveMs) sendState(R"({"t":"k"})");
  if (!inPlay) return;
  for (const std::string& id : watched()) {
    const auto it = std::find_if(heardAt_.begin(), heardAt_.end(),
                                 [&](const auto& entry) { return entry.first == id; });
    if (it == heardAt_.end()) {
      heardAt_.emplace_back(id, nowMs);
    } else if (nowMs - it->second >= SilentLostMs) {
      depart(id, false);
    }
  }
}

std::vector<std::string> NetSession::watched() const {
  std::vector<std::string> out;
  if (isHost()) {
    for (const auto& [id, slot] : seats) {
      if (id != selfId && !gone(id) && !members_.away(slot)) out.push_back(id);
    }
  } else if (!hostId_.empty() && !gone(hostId_)) {
    out.push_back(hostId_);
  }
  return out;
}

void NetSession::heard(const std::string& id) {
  const double t = now();
  const auto it = std::find_if(heardAt_.begin(), heardAt_.end(),
                               [&](const auto& entry) { return entry.first == id; });
  if (it == heardAt_.end()) {
    heardAt_.emplace_back(id, t);
  } else {
    it->second = t;
  }
  // A peer counted gone for its silence is back (a goodbye, though, is final).
  silent_.erase(std::remove(silent_.begin(), silent_.end(), id), silent_.end());
}

bool NetSession::gone(std::string_view id) const {
  return std::find(saidBye_.begin(), saidBye_.end(), id) != saidBye_.end() ||
         std::find(silent_.begin(), silent_.end(), id) != silent_.end();
}

void NetSession::depart(const std::string& id, bool saidBye) {
  if (std::find(saidBye_.begin(), saidBye_.end(), id) != saidBye_.end()) return;
  const bool wasSilent = std::find(silent_.begin(), silent_.end(), id) != silent_.end();
  if (saidBye) {
    saidBye_.push_back(id);
    silent_.erase(std::remove(silent_.begin(), silent_.end(), id), silent_.end());
  } else {
    silent_.push_back(id);
  }
  if (wasSilent) return; // its loss has been told already
  if (isHost()) {
    const int slot = seatOf(id);
    if (slot <= 0 && started) return; // a page without a seat leaves no match behind
    if (started && inPlay_) {
      // The match goes on without it; its seat waits for its return.
      if (members_.away(slot)) return;
      members_.leave(slot, now());
      sendReliable(seatsMessage("hello"));
      if (callbacks_.onLeft) callbacks_.onLeft(slot);
      return;
    }
  } else if (id != hostId_) {
    return; // a guest loses its room with its host only; the host tells of the others
  } else {
    // A host that only went quiet may be heard again, with this page's seat held for it.
    lostHostQuietly_ = !saidBye;
  }
  if (callbacks_.onLost) callbacks_.onLost();
}

bool NetSession::othersPresent() const {
  return std::any_of(rosterIds.begin(), rosterIds.end(),
                     [&](const std::string& id) { return id != selfId && !gone(id); });
}

bool NetSession::reconnecting() const {
  if (!inPlay_ || !started) return false;
  const double t = now();
  for (const std::string& id : watched()) {
    for (const auto& [peer, at] : heardAt_) {
      if (peer == id && t - at >= ReconnectingMs) return true;
    }
  }
  return false;
}

bool NetSession::waitingForSeat() const {
  return !isHost() && !seats.empty() && seatOf(selfId) < 0;
}

void NetSession::handle(const std::string& from, const Json& message, double atMs) {
  if (!message.is_object() || from == selfId || !firstCopy(from, message)) return;
  const bool fromHost = !isHost() && !hostId_.empty() && from == hostId_;
  if (fromHost) takeSettings(message);
  // Once a match runs, pause, resume, rematch and goodbye count from its players alone: the
  // host and the seated guests. Anyone else who has the code is no player of it. (In the
  // lobby everyone in the room is one, and a goodbye may come after its sender left the roster.)
  const bool fromPlayer = fromHost || seatOf(from) >= 0 || !started;
  const std::string type = typeOf(message);
  if ((type == "go" || type == "rematch") && fromHost && jsonMember(message, "k")) {
    followAnnouncement(message);
  } else if (type == "go") {
    if (fromHost && !started && seatOf(selfId) >= 0) {
      started = true;
      status = "connected";
      if (callbacks_.onStart) callbacks_.onStart();
    }
  } else if (type == "pause" || type == "resume") {
    if (fromPlayer && callbacks_.onPause) callbacks_.onPause(type == "pause");
  } else if (type == "rematch") {
    if (fromPlayer && callbacks_.onRematch) callbacks_.onRematch();
  } else if (type == "bye") {
    if (fromPlayer) depart(from, true);
  } else if (type == "seat") {
    if (isHost()) receiveSeatWord(from, message);
  } else if (type == "back") {
    if (isHost()) receiveClaim(from, message);
  } else if (type == "i") {
    if (isHost()) receiveInput(from, message);
  } else if (type == "s") {
    if (fromHost) receiveSnap(message, atMs);
  }
  if (fromHost && jsonMember(message, "seats")) speakForSeat();
}

// A guest follows each match start its host announces once, whatever it is doing: a guest
// whose final snapshot was lost is still "playing" the last match.
void NetSession::followAnnouncement(const Json& message) {
  const std::optional<double> k = jsonDouble(*jsonMember(message, "k"));
  if (!k || !std::isfinite(*k)) return;
  const auto start = static_cast<long long>(*k);
  // A copy of a start already followed, or one older than snapshots already seen (a late "go"
  // of the match that the first snapshot started).
  // The match this page ended when its host went quiet, and that holds its seat still: back in.
  const bool again = start == matchTick_ && lostHostQuietly_ && seatOf(selfId) >= 0;
  if ((start <= matchTick_ && !again) || (started && start < newestSnapTick_ && !again)) return;
  lostHostQuietly_ = false;
  matchTick_ = start;
  floorTick = std::max(floorTick, start);
  if (seatOf(selfId) < 0) {
    // No seat in this match: it watches, and plays the next one.
    if (members_.fullWithout(selfId)) return;
    started = true;
    status = "connected";
    if (callbacks_.onWatch) callbacks_.onWatch();
    return;
  }
  started = true;
  status = "connected";
  if (callbacks_.onStart) callbacks_.onStart();
}

void NetSession::takeSettings(const Json& message) {
  if (const Json* s = jsonMember(message, "seats"); s && s->is_object()) {
    seats.clear();
    for (const auto& [id, slot] : s->items()) {
      const std::optional<double> n = jsonDouble(slot);
      if (!n || *n < 0 || *n >= MaxSeats || *n != std::floor(*n)) continue;
      seats.emplace_back(id, static_cast<int>(*n));
      if (id == selfId) localSlot = static_cast<int>(*n);
    }
    // Seated through whichever path: the guest is in the room, channel or not.
    if (seatOf(selfId) >= 0 && status == "connecting") status = "connected";
    members_.readFrom(message);
  }
  if (const Json* r = jsonMember(message, "rules")) matchRules = normalizeRules(*r);
  if (const Json* m = jsonMember(message, "mapId"); m && m->is_string()) {
    matchMapId = m->get<std::string>();
  }
  if (const Json* d = jsonMember(message, "def"); d && d->is_object()) {
    if (std::optional<ArenaDef> def = normalizeArena(*d)) matchDef = std::move(def);
  } else if (d && d->is_null() && jsonMember(message, "mapId")) {
    matchDef.reset(); // the host's arena is a built-in one now
  }
  if (const Json* k = jsonMember(message, "killGoal")) {
    if (const std::optional<double> n = jsonDouble(*k); n && isKillGoal(*n)) {
      matchKillGoal = static_cast<int>(*n);
    }
  }
}

// Host. Before the first start the seats follow the room; from then on they hold through each
// match and change only when the next one starts (announceMatch), so nobody steers another's
// archer mid-match.
void NetSession::assignSeats() {
  if (!announced_) {
    // Those who played on keep playing; the places left go to the others in the order they
    // came; then the seats follow the sorted ids.
    const auto present = [&](const std::string& id) {
      return id != selfId && !gone(id) &&
             std::find(rosterIds.begin(), rosterIds.end(), id) != rosterIds.end();
    };
    std::vector<std::string> others;
    for (const auto& [id, slot] : seats) {
      if (present(id) && !members_.away(slot)) others.push_back(id);
    }
    for (const std::string& id : rosterIds) {
      if (present(id) && std::find(others.begin(), others.end(), id) == others.end()) {
        others.push_back(id);
      }
    }
    if (others.size() >= std::size_t{MaxSeats}) others.resize(std::size_t{MaxSeats} - 1);
    std::sort(others.begin(), others.end());
    std::vector<std::pair<std::string, int>> next;
    next.emplace_back(selfId, 0);
    for (std::size_t i = 0; i < others.size() && i + 1 < MaxSeats; ++i) {
      next.emplace_back(others[i], static_cast<int>(i + 1));
    }
    // A seat whose occupant changes starts its inputs afresh.
    for (int slot = 1; slot < MaxSeats; ++slot) {
      auto occupant = [&](const std::vector<std::pair<std::string, int>>& map) {
        for (const auto& [id, s] : map) {
          if (s == slot) return id;
        }
        return std::string();
      };
      if (occupant(seats) == occupant(next)) continue;
      resetInputs(slot);
      members_.clearSeat(slot);
    }
    seats = std::move(next);
  }
  localSlot = 0;
  if (roster > 1) sendReliable(seatsMessage("hello"));
}

void NetSession::maybeStart() {
  if (isHost() && !started && roster >= AutoStartRoster) begin();
}

void NetSession::reopen() {
  if (!isHost()) return;
  started = false;
  announced_ = false;
  status = "waiting";
  error.clear();
  members_ = MatchMembership{};
  assignSeats();
}

void NetSession::requestStart() {
  if (isHost() && !started && roster >= 2) begin();
}

void NetSession::begin() {
  if (started) return;
  started = true;
  status = "connected";
  error.clear();
  if (callbacks_.onStart) {
    callbacks_.onStart(); // the owner's match start announces it
  } else if (isHost()) {
    announceMatch();
  }
}

void NetSession::resetInputs(int slot) {
  const auto i = static_cast<std::size_t>(slot);
  lastRemote[i] = stepped_[i] = InputFrame{};
  lastRemoteSeq[i] = -1;
  steppedSeq[i] = 0;
  queued_[i].clear();
  starved_[i] = 0;
  inputCredit_[i] = MaxInputCredit;
  inputAt_[i] = now();
  inputJitter_[i] = 0;
  viewTick_[i] = -1;
  baselines_.forget(slot);
}

void NetSession::announceMatch() {
  if (!isHost()) return;
  announced_ = false;
  members_.newMatch();
  assignSeats();
  announced_ = true;
  status = "connected";
  error.clear();
  const double t = now();
  inputAt_.fill(t);
  viewTick_.fill(-1);
  for (auto& [id, at] : heardAt_) at = t;
  // Every start has a tick of its own, after which its snapshots come.
  tick += 1;
  startWasGo_ = matchTick_ < 0;
  matchTick_ = tick;
  baselines_.reset();
  sendReliable(startMessage(tick));
}

std::string NetSession::startMessage(long long k) const {
  Json start = {{"t", startWasGo_ ? "go" : "rematch"},
                {"seats", seatsJson()},
                {"rules", rulesToJson(matchRules)},
                {"mapId", matchMapId},
                {"def", matchDef ? arenaToJson(*matchDef) : Json(nullptr)},
                {"killGoal", matchKillGoal},
                {"k", k}};
  members_.addTo(start, watchers());
  return dumpJson(start);
}

void NetSession::resendStart() {
  if (isHost() && announced_ && matchTick_ >= 0) sendReliable(startMessage(matchTick_));
}

std::vector<std::string> NetSession::watchers() const {
  std::vector<std::string> out;
  for (const std::string& id : rosterIds) {
    if (out.size() >= MaxWatchers) break;
    if (id != selfId && !gone(id) && seatOf(id) < 0) out.push_back(id);
  }
  return out;
}

// ---- seats held for their players ----------------------------------------------------------

void NetSession::receiveSeatWord(const std::string& from, const Json& message) {
  const int slot = seatOf(from);
  const Json* c = jsonMember(message, "c");
  if (slot <= 0 || !c || !c->is_string() || c->get<std::string>().size() != HashDigits) return;
  members_.commit(slot, c->get<std::string>());
  sendReliable(seatsMessage("hello")); // the page learns its seat is held
}

void NetSession::receiveClaim(const std::string& from, const Json& message) {
  const Json* secret = jsonMember(message, "s");
  const Json* c = jsonMember(message, "c");
  // Only into a match in play: one that has ended (a duel left) is not played on.
  if (!announced_ || !inPlay_ || !secret || !secret->is_string() || !c || !c->is_string() ||
      c->get<std::string>().size() != HashDigits) {
    return;
  }
  const int had = seatOf(from);
  if (had >= 0 && !members_.away(had)) return; // seated and playing already
  const std::optional<int> slot = members_.opens(secret->get<std::string>());
  if (!slot || (had >= 0 && had != *slot)) return;
  // The page takes the seat: a new page in place of the one that left, or the same one back
  // after its link went quiet.
  for (auto& [id, s] : seats) {
    if (s == *slot) id = from;
  }
  resetInputs(*slot);
  members_.takeBack(*slot, c->get<std::string>());
  heard(from);
  sendReliable(seatsMessage("hello"));
  resendStart();
  if (callbacks_.onBack) callbacks_.onBack(*slot);
}

void NetSession::speakForSeat() {
  if (isHost() || status == "idle") return;
  const int mine = seatOf(selfId);
  // A full room: four seats, and as many watchers as it lets in.
  if (mine < 0 && members_.fullWithout(selfId) && seats.size() >= std::size_t{MaxSeats}) {
    status = "failed";
    error = "Room full";
    transport_.close();
    return;
  }
  const double t = now();
  if (!keyStore_ || t - lastSeatWordAt_ < SeatWordGapMs) return;
  std::vector<std::string> keys = loadSeatKeys(*keyStore_, code);
  const auto offerFresh = [&](Json word) {
    const std::string fresh = freshSeatKey();
    if (fresh.empty()) return;
    keys.push_back(fresh);
    storeSeatKeys(*keyStore_, code, keys);
    word["c"] = sha256Hex(fresh);
    sendReliable(dumpJson(word));
    lastSeatWordAt_ = t;
  };
  if (mine > 0 && !members_.away(mine)) {
    if (!started) return;
    const std::string& held = members_.commitOf(mine);
    if (held.empty()) {
      offerFresh(Json{{"t", "seat"}});
      return;
    }
    // The host holds the seat by one of the secrets offered: only that one is kept.
    for (const std::string& k : keys) {
      if (sha256Hex(k) != held) continue;
      if (keys.size() > 1) storeSeatKeys(*keyStore_, code, {k});
      return;
    }
    return;
  }
  // A seat held for this page: the secret whose hash holds it takes it back. No other secret is
  // ever shown, and this one is spent.
  for (const int slot : members_.awaySlots()) {
    if (!members_.held(slot)) continue;
    for (const std::string& k : keys) {
      if (sha256Hex(k) != members_.commitOf(slot)) continue;
      offerFresh(Json{{"t", "back"}, {"s", k}});
      return;
    }
  }
}

// ---- input and snapshots -------------------------------------------------------------------

void NetSession::receiveInput(const std::string& from, const Json& message) {
  const Json* s = jsonMember(message, "s");
  const double claimed = s ? jsonDouble(*s).value_or(1) : 1;
  const int slot = std::isfinite(claimed) ? static_cast<int>(std::clamp(claimed, 0.0, 3.0)) : 1;
  // Only the sender's own seat takes its input, and not while it is away.
  if (seatOf(from) != slot || members_.away(slot)) return;
  const Json* n = jsonMember(message, "n");
  const std::optional<double> seqIn = n ? jsonDouble(*n) : std::nullopt;
  if (!seqIn || !std::isfinite(*seqIn)) return;
  const long long number = static_cast<long long>(*seqIn);
  auto index = static_cast<std::size_t>(slot);
  const long long previous = lastRemoteSeq[index];
  if (number <= previous) return;
  // How unevenly this guest's inputs arrive: the gap since the last one against the time
  // between them at the sender's pace.
  const double t = now();
  if (previous > 0) {
    const double deviation =
        std::abs((t - inputAt_[index]) - static_cast<double>(number - previous) * TickMs);
    inputJitter_[index] += (std::min(deviation, 1000.0) - inputJitter_[index]) * 0.05;
  }
  lastRemoteSeq[index] = number;
  inputAt_[index] = t;
  if (const Json* v = jsonMember(message, "v")) {
    if (const std::optional<double> shown = jsonDouble(*v); shown && std::isfinite(*shown)) {
      viewTick_[index] = std::max(viewTick_[index], static_cast<long long>(*shown));
    }
  }
  if (const Json* sa = jsonMember(message, "sa")) {
    if (const std::optional<double> held = jsonDouble(*sa); held && std::isfinite(*held)) {
      baselines_.acknowledge(slot, static_cast<long long>(*held));
    }
  }
  // The inputs it repeats whole that never came are stepped before it; the presses it repeats
  // of older ones that never came go with the oldest.
  std::deque<std::pair<long long, InputFrame>>& queue = queued_[index];
  const std::vector<InputFrame> repeated = repeatedInputs(message);
  std::size_t recovered = 0;
  while (recovered < repeated.size() && number - 1 - static_cast<long long>(recovered) > previous) {
    ++recovered;
  }
  const long long oldest = number - static_cast<long long>(recovered);
  const int missed = missedPresses(message, number, previous, oldest);
  for (std::size_t k = recovered; k-- > 0;) {
    const long long at = number - 1 - static_cast<long long>(k);
    queue.emplace_back(at, withPresses(repeated[k], at == oldest ? missed : 0));
  }
  queue.emplace_back(number, withPresses(unpackInput(message), recovered == 0 ? missed : 0));
  while (queue.size() > MaxQueuedInputs) mergeFront(queue);
}

void NetSession::takeInputs() {
  for (std::size_t i = 1; i < queued_.size(); ++i) {
    std::deque<std::pair<long long, InputFrame>>& queue = queued_[i];
    InputFrame used = stepped_[i];
    InputFrame f = used; // no new input: the held state goes on, pressing nothing
    waits[i] = false;
    catchUp[i].reset();
    double& credit = inputCredit_[i];
    credit = std::min(MaxInputCredit, credit + InputsPerStep);
    if (queue.size() > InputBacklog + 1 && credit >= 2) {
      catchUp[i] = NumberedInput{queue.front().first, withHeldEdges(queue.front().second, used)};
      used = catchUp[i]->frame;
      queue.pop_front();
      credit -= 1;
    }
    if (!queue.empty() && credit >= 1) {
      f = queue.front().second;
      steppedSeq[i] = queue.front().first;
      queue.pop_front();
      starved_[i] = 0;
      credit -= 1;
    } else if (!queue.empty()) {
      // Faster than any page sends: the held state goes on, and the queue merges its excess.
    } else if (++starved_[i] * TickMs <= inputWaitMs(static_cast<int>(i))) {
      // Waiting a tick or two for a late input keeps the host's archer where the guest's own
      // prediction has it; guessing (the held state again) would put it a step ahead.
      waits[i] = true;
    }
    lastRemote[i] = withHeldEdges(f, used);
    // How far behind this step the guest's screen shows the others (a view ahead of the host,
    // which only a page lying could claim, looks back nowhere).
    const long long lag = viewTick_[i] < 0 ? 0 : tick + 1 - viewTick_[i];
    lastRemote[i].viewLag =
        static_cast<int>(std::clamp(lag, 0LL, static_cast<long long>(MaxRewindTicks)));
    if (catchUp[i]) catchUp[i]->frame.viewLag = lastRemote[i].viewLag;
  }
}

// A press the held state shows against the step before (its own input lost) still counts.
InputFrame NetSession::withHeldEdges(InputFrame f, const InputFrame& before) {
  f.jumpPressed = f.jumpPressed || (f.jump && !before.jump);
  f.jumpReleased = f.jumpReleased || (!f.jump && before.jump);
  f.shootPressed = f.shootPressed || (f.shoot && !before.shoot);
  return f;
}

// The two oldest waiting inputs become one: the newer's held state with both's presses.
void NetSession::mergeFront(std::deque<std::pair<long long, InputFrame>>& queue) {
  const int presses = inputBits(queue.front().second) & PressBits;
  queue.pop_front();
  queue.front().second = withPresses(queue.front().second, presses);
}

double NetSession::inputWaitMs(int slot) const {
  const double jitter =
      slot >= 0 && slot < MaxSeats ? inputJitter_[static_cast<std::size_t>(slot)] : 0;
  return std::clamp(InputStallMs + 4 * jitter, MinInputWaitMs, ReconnectingMs);
}

void NetSession::releaseQuietInputs() {
  const double t = now();
  for (const auto& [id, slot] : seats) {
    if (id == selfId || slot <= 0) continue;
    const auto i = static_cast<std::size_t>(slot);
    if (t - inputAt_[i] < inputWaitMs(slot) || !queued_[i].empty()) continue;
    InputFrame& f = lastRemote[i];
    const bool wasJumping = stepped_[i].jump;
    f.moveX = f.moveY = 0;
    f.jump = f.shoot = f.drop = false;
    f.jumpReleased = f.jumpReleased || wasJumping;
  }
}

void NetSession::receiveSnap(const Json& message, double atMs) {
  const auto baselineOf = [this](long long baseTick) -> const SnapFrame* {
    for (const SnapFrame& f : held_) {
      if (f.tick == baseTick) return &f;
    }
    return nullptr;
  };
  std::optional<SnapFrame> decoded =
      isCompact(message) ? readCompact(message, atMs, baselineOf) : readSnapshot(message, atMs);
  if (!decoded) return; // its baseline is gone here: as good as lost
  SnapFrame frame = std::move(*decoded);
  newestSnapTick_ = std::max(newestSnapTick_, frame.tick);
  if (frame.tick <= floorTick) return;
  // A page without a seat in this match waits for the next one, or watches it.
  if (seatOf(selfId) < 0 && !started) return;
  // Kept as a baseline for later snapshots, and said held with the next input.
  if (std::none_of(held_.begin(), held_.end(),
                   [&](const SnapFrame& f) { return f.tick == frame.tick; })) {
    auto slot = held_.end();
    while (slot != held_.begin() && std::prev(slot)->tick > frame.tick) --slot;
    held_.insert(slot, frame);
    while (held_.size() > BaselineHistory) held_.pop_front();
  }
  playout.observe(frame.tick, atMs);
  const auto mine = static_cast<std::size_t>(localSlot);
  if (mine < frame.acks.size()) inputAcked_ = std::max(inputAcked_, frame.acks[mine]);
  // A snapshot overtaken by a later one still fills its place, unless it is older than all.
  auto place = snaps.end();
  while (place != snaps.begin() && std::prev(place)->tick > frame.tick) --place;
  if (place != snaps.end() && place == snaps.begin() && snaps.size() >= MaxSnaps) return;
  if (place != snaps.begin() && std::prev(place)->tick == frame.tick) return; // a copy
  snaps.insert(place, std::move(frame));
  while (snaps.size() > MaxSnaps) snaps.pop_front();
  // A snapshot may overtake the seats on the other channel; playing before any arrive would
  // steer (and predict) the archer of slot 1, whoever sits there.
  if (!started) {
    started = true;
    status = "connected";
    if (callbacks_.onStart) callbacks_.onStart();
  }
}

void NetSession::consumeEdges() {
  for (std::size_t i = 0; i < lastRemote.size(); ++i) {
    InputFrame& f = lastRemote[i];
    f.jumpPressed = f.jumpReleased = f.shootPressed = f.dodgePressed = false;
    f.cycleLeft = f.cycleRight = f.pausePressed = false;
    stepped_[i] = f;
  }
}

std::optional<SnapFrame> NetSession::sample(double nowMs) {
  if (snaps.empty()) return std::nullopt;
  playoutTick = playout.playoutTick(nowMs);
  return sampleSnaps(snaps, playoutTick);
}

void NetSession::markMatchStart() {
  if (!snaps.empty()) floorTick = std::max(floorTick, snaps.back().tick);
  snaps.clear();
  held_.clear();
  playout.reset();
  shownAhead = 0;
  shownNewest = -1;
  shownAtMs = -1;
  prediction.clear();
  reconciledTick = -1;
}

// ---- sending -------------------------------------------------------------------------------

void NetSession::sendInput(const InputFrame& frame, int aimDir) {
  seq += 1;
  scratch_.clear();
  packInput(scratch_, frame, seq, aimDir, localSlot, &presses_);
  presses_.note(seq, inputBits(frame));
  // Every input before it that the host has not stepped yet, whole, newest first, equal ones in
  // a row as one entry: a host that lost some (a lossy link, a link silent for a moment) steps
  // them all from the first message that gets through.
  while (!unacked_.empty() && unacked_.back().first <= inputAcked_) unacked_.pop_back();
  scratch_.pop_back();
  scratch_ += R"(,"pv":[)";
  for (std::size_t k = 0; k < unacked_.size();) {
    std::size_t run = 1;
    while (k + run < unacked_.size() && unacked_[k + run].second == unacked_[k].second) ++run;
    if (k > 0) scratch_ += ',';
    scratch_ += unacked_[k].second;
    if (run > 1) {
      scratch_.pop_back();
      scratch_ += ',' + std::to_string(run) + ']';
    }
    k += run;
  }
  scratch_ += ']';
  // The newest snapshot this page holds: the host may write the next ones against it.
  if (!held_.empty()) scratch_ += R"(,"sa":)" + std::to_string(held_.back().tick);
  // The host tick this page shows the others at: its shots meet them there.
  if (!snaps.empty()) scratch_ += R"(,"v":)" + std::to_string(std::llround(playoutTick));
  scratch_ += '}';
  std::string entry;
  appendRepeated(entry, frame, aimDir, 1);
  unacked_.emplace_front(seq, std::move(entry));
  if (unacked_.size() > MaxRepeatedInputs) unacked_.pop_back();
  sendState(scratch_);
}

void NetSession::packSnapshot(std::string& out, const SnapFrame& state, bool final, bool paused) {
  std::vector<int> guests;
  for (const auto& [id, slot] : seats) {
    if (id != selfId && slot > 0 && !gone(id)) guests.push_back(slot);
  }
  baselines_.pack(out, state, guests, final, paused);
  // Watchers say nothing back, so they hold no baseline: they read each snapshot whole.
  watcherCopy_.clear();
  if (baselines_.lastBaseline() >= 0 && announced_ && stateTargets().size() > guests.size()) {
    packCompact(watcherCopy_, state, nullptr, paused);
  }
}

void NetSession::sendSnap(std::string_view snapshot, bool final) {
  if (!final && watcherCopy_.empty()) {
    sendState(snapshot);
    return;
  }
  if (!final) {
    transport_.broadcastTo(seatedGuests(), snapshot);
    std::vector<std::string> watching = stateTargets();
    const std::vector<std::string> seated = seatedGuests();
    std::erase_if(watching, [&](const std::string& id) {
      return std::find(seated.begin(), seated.end(), id) != seated.end();
    });
    transport_.broadcastTo(watching, watcherCopy_);
    // The relay reaches every page: the whole copy is the one they all can read.
    const double t = now();
    lastStateAt_ = t;
    if (relayNeeded() && t - lastRelayAt >= RelayGapMs) {
      transport_.relay(watcherCopy_);
      lastRelayAt = t;
    }
    return;
  }
  // The result (or the pause) must arrive: the ordered channel and the relay carry it too.
  transport_.broadcast(snapshot);
  transport_.send(snapshot);
  if (relayNeeded()) transport_.relay(snapshot);
  lastStateAt_ = now();
}

void NetSession::sendPause(bool paused) {
  sendReliable(paused ? R"({"t":"pause"})" : R"({"t":"resume"})");
}

void NetSession::sendRematch() {
  sendReliable(R"({"t":"rematch"})");
}

void NetSession::close() {
  if (status == "idle") return;
  sendReliable(R"({"t":"bye"})");
  transport_.close();
  status = "idle";
}

std::vector<std::string> NetSession::seatedGuests() const {
  std::vector<std::string> out;
  for (const auto& [id, slot] : seats) {
    if (id != selfId && !gone(id)) out.push_back(id);
  }
  return out;
}

// The host's state messages go to the guests seated in the match that are not gone and to the
// pages that watch it; a crashed page or one past the watchers' limit gets none. Before the first
// start, to everyone.
std::vector<std::string> NetSession::stateTargets() const {
  if (!announced_) {
    std::vector<std::string> out;
    for (const std::string& id : rosterIds) {
      if (id != selfId) out.push_back(id);
    }
    return out;
  }
  std::vector<std::string> out = seatedGuests();
  // A watcher's page sends keep-alives: one silent as long as a lost peer is not sent to.
  const double t = now();
  for (const std::string& id : watchers()) {
    const auto it = std::find_if(heardAt_.begin(), heardAt_.end(),
                                 [&](const auto& entry) { return entry.first == id; });
    if (it == heardAt_.end() || t - it->second < SilentLostMs) out.push_back(id);
  }
  return out;
}

// Each peer takes state messages from its own channel when that is open, else from the relay:
// the relay carries them while a peer this page sends them to lacks a direct channel.
bool NetSession::relayNeeded() const {
  if (!isHost()) return hostId_.empty() || !transport_.directTo(hostId_);
  for (const std::string& id : stateTargets()) {
    if (!transport_.directTo(id)) return true;
  }
  return false;
}

void NetSession::sendState(std::string_view message, bool always) {
  if (isHost() && announced_) {
    transport_.broadcastTo(stateTargets(), message);
  } else {
    transport_.broadcast(message);
  }
  const double t = now();
  lastStateAt_ = t;
  if (!relayNeeded()) return;
  if (!always && t - lastRelayAt < RelayGapMs) return;
  transport_.relay(message);
  lastRelayAt = t;
}

void NetSession::sendReliable(std::string_view message) {
  // Numbered, so that a receiver handles each once although both paths bring it.
  std::string numbered = R"({"q":)";
  numbered += std::to_string(++reliableSeq_);
  if (message.size() > 2) numbered += ',';
  numbered += message.substr(1);
  transport_.send(numbered);
  transport_.relay(numbered);
}

// A "pause" handled from the relay must not be handled again when its channel copy comes after
// a "resume": every numbered message counts once per sender.
bool NetSession::firstCopy(const std::string& from, const Json& message) {
  const Json* q = jsonMember(message, "q");
  const std::optional<double> number = q ? jsonDouble(*q) : std::nullopt;
  if (!number) return true;
  auto it = std::find_if(reliableSeen_.begin(), reliableSeen_.end(),
                         [&](const auto& entry) { return entry.first == from; });
  if (it == reliableSeen_.end()) {
    reliableSeen_.emplace_back(from, std::deque<double>{});
    it = std::prev(reliableSeen_.end());
  }
  std::deque<double>& seen = it->second;
  if (std::find(seen.begin(), seen.end(), *number) != seen.end()) return false;
  seen.push_back(*number);
  if (seen.size() > ReliableSeenKept) seen.pop_front();
  return true;
}

// ---- derived -------------------------------------------------------------------------------

bool NetSession::direct() const {
  if (isHost()) return transport_.hasOpen(Channel::State);
  return !hostId_.empty() && transport_.directTo(hostId_);
}

Json NetSession::seatsJson() const {
  Json out = Json::object();
  for (const auto& [id, slot] : seats) out[id] = slot;
  return out;
}

std::string NetSession::seatsMessage(std::string_view type) const {
  Json message = {{"t", std::string(type)}, {"seats", seatsJson()}};
  if (isHost()) members_.addTo(message, watchers());
  return dumpJson(message);
}

int NetSession::seatCount() const {
  return std::max(1, seats.empty() ? roster : static_cast<int>(seats.size()));
}

int NetSession::seatOf(std::string_view id) const {
  for (const auto& [peer, slot] : seats) {
    if (peer == id) return slot;
  }
  return -1;
}

const PeerReport* NetSession::reportOf(std::string_view id) const {
  for (const PeerReport& p : peers) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

std::string NetSession::turnServer() const {
  if (!isHost()) {
    const PeerReport* host = reportOf(hostId_);
    return host && direct() ? host->turnServer : std::string();
  }
  for (const PeerReport& p : peers) {
    if (!p.turnServer.empty() && transport_.directTo(p.id)) return p.turnServer;
  }
  return {};
}

std::optional<double> NetSession::shownRtt() const {
  // A guest's match comes from its host alone: a link between guests says nothing of it.
  if (!isHost()) {
    const PeerReport* host = reportOf(hostId_);
    return host ? host->rttMs : std::nullopt;
  }
  for (const PeerReport& p : peers) {
    if (p.connectionState == "connected") return p.rttMs;
  }
  return rtt;
}

} // namespace belvane
