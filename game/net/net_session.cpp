// The online session: identities, seats, the start handshake, the two delivery paths and the
// dispatch of every game message (see net_session.hpp for its place in the frame).
#include "game/net/net_session.hpp"

#include "game/model/arena_json.hpp"
#include "game/model/constants.hpp"
#include "game/net/sync_codec.hpp"

#include <algorithm>
#include <cmath>

namespace belvane {

namespace {

constexpr std::string_view Base36 = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr int IdChars = 7;

std::string typeOf(const Json& message) {
  const Json* t = jsonMember(message, "t");
  return t && t->is_string() ? t->get<std::string>() : std::string();
}

// Ids of hosts begin with "h": only a host's word counts for seats, settings, start and world.
bool isHostId(std::string_view id) {
  return !id.empty() && id[0] == 'h';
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
  transport_.join(roomName(code), selfId, isHost() ? "Host" : "Guest");
}

// ---- the mesh's reports ------------------------------------------------------------------------

void NetSession::onRoster(const std::vector<std::string>& ids) {
  roster = static_cast<int>(ids.size());
  if (isHost()) assignSeats(ids);
  maybeStart();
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
  if (started && roster < 2 && peers.empty() && callbacks_.onLost) callbacks_.onLost();
}

void NetSession::onMessage(const std::string& from, const Json& message, double atMs) {
  handle(from, message, atMs);
}

void NetSession::onBus(const std::string& from, const Json& message, double atMs) {
  // The direct copies arrive while a `state` channel is open. A "bye" is the exception: a page
  // that is closing sends it on channels it tears down at once, so the relayed copy may be the
  // only one that arrives.
  if (transport_.hasOpen(Channel::State) && typeOf(message) != "bye") return;
  handle(from, message, atMs);
}

void NetSession::handle(const std::string& from, const Json& message, double atMs) {
  if (!message.is_object() || from == selfId) return;
  const bool fromHost = !isHost() && isHostId(from);
  if (fromHost) takeSettings(message);
  const std::string type = typeOf(message);
  if (type == "go") {
    if (fromHost && !started) {
      started = true;
      status = "connected";
      if (callbacks_.onStart) callbacks_.onStart();
    }
  } else if (type == "pause" || type == "resume") {
    if (callbacks_.onPause) callbacks_.onPause(type == "pause");
  } else if (type == "rematch") {
    if (callbacks_.onRematch) callbacks_.onRematch();
  } else if (type == "bye") {
    // Both copies of one goodbye may arrive: the second is not a second loss.
    if (std::find(departed_.begin(), departed_.end(), from) != departed_.end()) return;
    departed_.push_back(from);
    if (callbacks_.onLost) callbacks_.onLost();
  } else if (type == "i") {
    if (isHost()) receiveInput(from, message);
  } else if (type == "s") {
    if (fromHost) receiveSnap(message, atMs);
  }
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
  }
  if (const Json* r = jsonMember(message, "rules")) matchRules = normalizeRules(*r);
  if (const Json* m = jsonMember(message, "mapId"); m && m->is_string()) {
    matchMapId = m->get<std::string>();
  }
  if (const Json* d = jsonMember(message, "def"); d && d->is_object()) {
    if (std::optional<ArenaDef> def = normalizeArena(*d)) matchDef = std::move(def);
  }
  if (const Json* k = jsonMember(message, "killGoal")) {
    if (const std::optional<double> n = jsonDouble(*k); n && isKillGoal(*n)) {
      matchKillGoal = static_cast<int>(*n);
    }
  }
}

void NetSession::assignSeats(const std::vector<std::string>& ids) {
  std::vector<std::string> others;
  for (const std::string& id : ids) {
    if (id != selfId) others.push_back(id);
  }
  std::sort(others.begin(), others.end());
  seats.clear();
  seats.emplace_back(selfId, 0);
  for (std::size_t i = 0; i < others.size() && i + 1 < MaxSeats; ++i) {
    seats.emplace_back(others[i], static_cast<int>(i + 1));
  }
  localSlot = 0;
  if (!others.empty()) sendReliable(seatsMessage("hello"));
}

void NetSession::maybeStart() {
  if (isHost() && !started && roster >= AutoStartRoster) begin();
}

void NetSession::requestStart() {
  if (isHost() && !started && roster >= 2) begin();
}

void NetSession::begin() {
  if (started) return;
  started = true;
  status = "connected";
  error.clear();
  if (isHost()) {
    Json go = {{"t", "go"},
               {"seats", seatsJson()},
               {"rules", rulesToJson(matchRules)},
               {"mapId", matchMapId},
               {"def", matchDef ? arenaToJson(*matchDef) : Json(nullptr)},
               {"killGoal", matchKillGoal}};
    sendReliable(dumpJson(go));
  }
  if (callbacks_.onStart) callbacks_.onStart();
}

// ---- input and snapshots -------------------------------------------------------------------

void NetSession::receiveInput(const std::string& from, const Json& message) {
  const Json* s = jsonMember(message, "s");
  const double claimed = s ? jsonDouble(*s).value_or(1) : 1;
  const int slot = std::isfinite(claimed) ? static_cast<int>(std::clamp(claimed, 0.0, 3.0)) : 1;
  // Only the sender's own seat takes its input.
  if (seatOf(from) != slot) return;
  const Json* n = jsonMember(message, "n");
  const std::optional<double> seqIn = n ? jsonDouble(*n) : std::nullopt;
  if (!seqIn || !std::isfinite(*seqIn)) return;
  const long long number = static_cast<long long>(*seqIn);
  auto index = static_cast<std::size_t>(slot);
  if (number <= lastRemoteSeq[index]) return;
  lastRemoteSeq[index] = number;
  InputFrame f = unpackInput(message);
  const InputFrame& prev = lastRemote[index];
  // A lost message must not lose a press: re-derive the edges from the held state.
  f.jumpPressed = f.jumpPressed || (f.jump && !prev.jump);
  f.jumpReleased = f.jumpReleased || (!f.jump && prev.jump);
  f.shootPressed = f.shootPressed || (f.shoot && !prev.shoot);
  lastRemote[index] = f;
}

void NetSession::receiveSnap(const Json& message, double atMs) {
  SnapFrame frame = readSnapshot(message, atMs);
  if (frame.tick <= floorTick) return;
  if (!snaps.empty() && frame.tick < snaps.back().tick) return;
  snaps.push_back(std::move(frame));
  while (snaps.size() > MaxSnaps) snaps.pop_front();
  // A snapshot may overtake the seats on the other channel; playing before any arrive would
  // steer (and predict) the archer of slot 1, whoever sits there.
  if (!started && !seats.empty()) {
    started = true;
    status = "connected";
    if (callbacks_.onStart) callbacks_.onStart();
  }
}

void NetSession::consumeEdges() {
  for (InputFrame& f : lastRemote) {
    f.jumpPressed = f.jumpReleased = f.shootPressed = f.dodgePressed = false;
    f.cycleLeft = f.cycleRight = f.pausePressed = false;
  }
}

std::optional<SnapFrame> NetSession::sample(double nowMs) const {
  return sampleSnaps(snaps, nowMs, direct());
}

void NetSession::markMatchStart() {
  if (!snaps.empty()) floorTick = std::max(floorTick, snaps.back().tick);
  snaps.clear();
}

// ---- sending -------------------------------------------------------------------------------

void NetSession::sendInput(const InputFrame& frame, int aimDir) {
  seq += 1;
  scratch_.clear();
  packInput(scratch_, frame, seq, aimDir, localSlot);
  sendState(scratch_);
}

void NetSession::sendSnap(std::string_view snapshot, bool final) {
  sendState(snapshot, final);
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

void NetSession::sendState(std::string_view message, bool always) {
  transport_.broadcast(message);
  if (transport_.hasOpen(Channel::State)) return;
  const double now = clock_ ? clock_() : 0;
  if (!always && now - lastRelayAt < RelayGapMs) return;
  transport_.relay(message);
  lastRelayAt = now;
}

void NetSession::sendReliable(std::string_view message) {
  transport_.send(message);
  transport_.relay(message);
}

// ---- derived -------------------------------------------------------------------------------

Json NetSession::seatsJson() const {
  Json out = Json::object();
  for (const auto& [id, slot] : seats) out[id] = slot;
  return out;
}

std::string NetSession::seatsMessage(std::string_view type) const {
  return dumpJson(Json{{"t", std::string(type)}, {"seats", seatsJson()}});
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

std::optional<double> NetSession::shownRtt() const {
  for (const PeerReport& p : peers) {
    if (p.connectionState == "connected") return p.rttMs;
  }
  return rtt;
}

} // namespace belvane
