/*
 * Passes short messages between peers that share a named room, all held in memory. Both ways in,
 * poll and post, check the shape of the request, then take the mutex, read the clock once, run
 * sweep and spend the address's request budget before any room is looked up. After that
 * authenticate turns room, peer and secret into pointers that hold only under the lock; a join
 * skips it, since join is what hands out the secret. A post adds to one peer's mail or to the
 * room's bus, and later polls copy both out. Stored messages count in room.bytes and in stored_,
 * which must change together.
 */
#include "host/hub.hpp"

#include "host/json_text.hpp"

#include <algorithm>
#include <limits>
#include <random>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace belvane {

namespace {

// These bodies are already JSON, so error() and post copy them out without any escaping.
constexpr std::string_view kInvalidQuery = R"({"error":"invalid query"})";
constexpr std::string_view kInvalidJson = R"({"error":"invalid JSON"})";
constexpr std::string_view kInvalidRequest = R"({"error":"invalid request"})";
constexpr std::string_view kInvalidId = R"({"error":"invalid room, peer or name"})";
constexpr std::string_view kNotInRoom = R"({"error":"not in room"})";
constexpr std::string_view kNoRoom = R"({"error":"no such room"})";
constexpr std::string_view kRoomTaken = R"({"error":"room taken"})";
constexpr std::string_view kPeerTaken = R"({"error":"peer id taken"})";
constexpr std::string_view kRoomFull = R"({"error":"room full"})";
constexpr std::string_view kTooManyRooms = R"({"error":"too many rooms"})";
constexpr std::string_view kNoPeer = R"({"error":"no such peer"})";
constexpr std::string_view kTooLarge = R"({"error":"message too large"})";
constexpr std::string_view kMailboxFull = R"({"error":"mailbox full"})";
constexpr std::string_view kTooMany = R"({"error":"too many requests"})";
constexpr std::string_view kOk = R"({"ok":true})";

HubReply error(unsigned status, std::string_view body) {
  return {status, std::string(body)};
}

// The one reply with a retry time: 1 second. A full mailbox is also a 429 but goes through
// error(), which leaves retryAfter at 0.
HubReply slowDown() {
  return {429, std::string(kTooMany), 1};
}

// A message posted without a payload is stored as an empty string. Writing null for it keeps the
// poll reply valid JSON, as nothing at all would stand after "payload": otherwise.
void appendPayload(std::string& out, std::string_view payload) {
  if (payload.empty()) {
    out += "null";
  } else {
    appendCompactJson(out, payload);
  }
}

// 128 random bits as 32 hex digits.
std::string makeSecret() {
  // Static, so the device is set up on the first join and not again for each secret.
  static std::random_device source;
  constexpr std::string_view hex = "0123456789abcdef";
  std::string out;
  for (int word = 0; word < 4; ++word) {
    std::uint32_t bits = source();
    // Each 32-bit word gives 8 digits, its lowest four bits first, so the 4 words make 32 digits.
    for (int i = 0; i < 8; ++i, bits >>= 4) out += hex[bits & 15];
  }
  return out;
}

// Compares without stopping at the first difference, so timing tells nothing of the secret.
bool sameSecret(std::string_view a, std::string_view b) {
  // An empty secret never matches, even against another empty one, so a request that left its
  // secret out is refused here.
  if (a.size() != b.size() || a.empty()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Gives freed memory back to the system: the allocator keeps it otherwise, and a host that
// once held many rooms would keep their size for good.
void releaseFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

} // namespace

// Both clocks are read together. Expiry and rate limits use only the monotonic one, so setting the
// system's time neither expires peers nor keeps them alive.
HubTime systemHubTime() {
  return {std::chrono::system_clock::now(), std::chrono::steady_clock::now()};
}

std::int64_t parseCursor(std::string_view text) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    const int digit = c - '0';
    // Tests before multiplying, since signed overflow is undefined. With 922337203685477580 read
    // so far, a next digit 7 gives exactly INT64_MAX, while an 8 lowers the bound to
    // 922337203685477579 and returns INT64_MAX at once.
    if (value > (kMax - digit) / 10) return kMax;
    value = value * 10 + digit;
  }
  return value;
}

// The allowed characters leave out "/", which authenticate relies on when it joins a room and a
// peer id into one key.
bool validHubId(std::string_view text, std::size_t maxBytes) {
  if (text.empty() || text.size() > maxBytes) return false;
  for (const char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// The clock is called with the mutex held, so a clock passed in must not call back into this hub:
// the mutex is not recursive.
Hub::Hub(HubClock clock, HubLimits limits)
    : clock_(std::move(clock)), limits_(limits),
      byAddress_(limits.addressRate, limits.addressBurst),
      byPeer_(limits.peerRate, limits.peerBurst), guesses_(limits.guessRate, limits.guessBurst) {}

std::size_t Hub::roomCount() {
  const std::lock_guard lock(mu);
  return rooms.size();
}

// Counts by cost(), which adds 64 to each message's payload: three messages without a payload
// count as 192.
std::size_t Hub::storedBytes() {
  const std::lock_guard lock(mu);
  return stored_;
}

// Takes the peer's unread mail off both byte counts before erasing it. What the peer itself sent,
// to other mailboxes or to the bus, stays. An unknown id changes nothing.
void Hub::dropPeer(Room& room, const std::string& id) {
  const auto found = room.peers.find(id);
  if (found == room.peers.end()) return;
  for (const Signal& signal : found->second.mail) {
    room.bytes -= cost(signal.payload);
    stored_ -= cost(signal.payload);
  }
  room.peers.erase(found);
}

// room.bytes covers the bus and any mail still held, so one subtraction settles stored_ for the
// whole room. The caller must hold no reference into the room afterwards, and goes on from the
// returned iterator.
Hub::Rooms::iterator Hub::freeRoom(Rooms::iterator room) {
  stored_ -= room->second.bytes;
  if (const auto made = roomsMadeBy.find(room->second.madeBy); made != roomsMadeBy.end()) {
    // An address with no rooms left loses its entry, so the map holds only addresses that have
    // rooms now.
    if (--made->second == 0) roomsMadeBy.erase(made);
  }
  return rooms.erase(room);
}

// Drops peers not seen within the presence time but leaves the room in place even when that
// empties it. Freeing is left to sweep and to a leave, so a caller's Room reference stays good.
void Hub::pruneRoom(Room& room, const HubTime& now) {
  const auto cutoff = now.mono - limits_.presence;
  for (auto peer = room.peers.begin(); peer != room.peers.end();) {
    // The next position is taken first because dropPeer erases the node that peer points to.
    // Erasing from a std::map leaves the other iterators valid.
    const auto next = std::next(peer);
    if (peer->second.seen.mono < cutoff) dropPeer(room, std::string(peer->first));
    peer = next;
  }
}

// Every room, now and then: a room whose peers all stopped polling goes with them.
void Hub::sweep(const HubTime& now) {
  // Runs on the back of requests, at most once per sweepEvery, so no timer or thread is needed.
  // Callers run it before looking up a room, because it may free that very room.
  if (now.mono < nextSweep_) return;
  nextSweep_ = now.mono + limits_.sweepEvery;
  bool freed = false;
  for (auto room = rooms.begin(); room != rooms.end();) {
    pruneRoom(room->second, now);
    if (room->second.peers.empty()) {
      room = freeRoom(room);
      freed = true;
    } else {
      ++room;
    }
  }
  byAddress_.sweep(now.mono);
  byPeer_.sweep(now.mono);
  guesses_.sweep(now.mono);
  // Trimmed once after the whole pass, not once per room freed.
  if (freed) releaseFreedMemory();
}

// Charges the address for a refusal that could help it probe for rooms or secrets. The result of
// take is not needed, since callers ask guesses_.has before they get here.
HubReply Hub::refuseGuess(unsigned status, std::string_view body, const std::string& address,
                          const HubTime& now) {
  guesses_.take(address, now.mono);
  return error(status, body);
}

Hub::Caller Hub::authenticate(const std::string& roomName, const std::string& peerId,
                              std::string_view secret, const std::string& address,
                              const HubTime& now) {
  // Until the last step succeeds caller.room stays null, which is how poll and post recognise a
  // refusal.
  Caller caller;
  // A guesser whose budget is spent is not even looked up.
  if (!guesses_.has(address, now.mono)) {
    caller.refusal = slowDown();
    return caller;
  }
  const auto room = rooms.find(roomName);
  Peer* peer = nullptr;
  if (room != rooms.end()) {
    const auto found = room->second.peers.find(peerId);
    if (found != room->second.peers.end()) peer = &found->second;
  }
  // An unknown room, an unknown peer and a wrong secret get the same 403, so the reply does not
  // tell which of them was wrong.
  if (peer == nullptr || !sameSecret(secret, peer->secret)) {
    caller.refusal = refuseGuess(403, kNotInRoom, address, now);
    return caller;
  }
  // Spent only once the secret has matched, so nobody else can use up a peer's budget by naming
  // it. The "/" cannot occur in an id that join took, so two different pairs never share a key.
  if (!byPeer_.take(roomName + '/' + peerId, now.mono)) {
    caller.refusal = slowDown();
    return caller;
  }
  caller.room = &room->second;
  caller.peer = peer;
  return caller;
}

HubReply Hub::poll(const PollRequest& request) {
  if (request.room.empty() || request.peer.empty()) return error(400, kInvalidQuery);
  if (request.name.size() > limits_.nameBytes) return error(400, kInvalidId);
  // A missing cursor reads as 0. Ids start at 1, so 0 acknowledges no mail and asks for the whole
  // bus.
  const std::int64_t since = parseCursor(request.since);
  const std::int64_t busSince = parseCursor(request.busSince);

  std::string host;
  std::vector<std::pair<std::string, Peer>> roomPeers;
  std::vector<Signal> mail;
  std::vector<BusMsg> news;
  {
    const std::lock_guard lock(mu);
    const HubTime now = clock_();
    sweep(now);
    if (!byAddress_.take(request.address, now.mono)) return slowDown();
    const Caller caller =
        authenticate(request.room, request.peer, request.secret, request.address, now);
    if (caller.room == nullptr) return caller.refusal;
    Room& room = *caller.room;
    Peer& self = *caller.peer;
    // Must come before pruneRoom: a caller back after a long silence would otherwise be pruned
    // itself, leaving self pointing at an erased peer.
    self.seen = now;
    self.name = request.name;
    pruneRoom(room, now);
    // What the peer has acknowledged is dropped; the rest is its mail.
    while (!self.mail.empty() && self.mail.front().id <= since) {
      room.bytes -= cost(self.mail.front().payload);
      stored_ -= cost(self.mail.front().payload);
      // Ids rise from front to back, so stopping at the first one above since is enough. With mail
      // 4, 7, 9 and since 7, only 9 is left.
      self.mail.pop_front();
    }
    // Copied, not moved: the mail stays stored until a later poll acknowledges it, so a reply lost
    // on the way is sent again.
    mail.assign(self.mail.begin(), self.mail.end());
    host = room.host;
    roomPeers.reserve(room.peers.size());
    // Copies only name and time. The secret and mail of each peer are left empty, so they cannot
    // reach the encoding below.
    for (const auto& [id, peer] : room.peers)
      roomPeers.emplace_back(id, Peer{peer.name, {}, peer.seen, {}});
    for (const BusMsg& message : room.bus) {
      if (message.from != request.peer && message.id > busSince) news.push_back(message);
    }
  }

  std::string out = R"({"bus":[)";
  for (std::size_t i = 0; i < news.size(); ++i) {
    if (i > 0) out += ',';
    out += R"({"id":)" + std::to_string(news[i].id) + R"(,"from":)";
    appendJsonString(out, news[i].from);
    out += R"(,"payload":)";
    appendPayload(out, news[i].payload);
    out += '}';
  }
  out += R"(],"host":)";
  appendJsonString(out, host);
  out += R"(,"peers":[)";
  for (std::size_t i = 0; i < roomPeers.size(); ++i) {
    const auto& [id, peer] = roomPeers[i];
    if (i > 0) out += ',';
    out += R"({"id":)";
    appendJsonString(out, id);
    out += R"(,"name":)";
    appendJsonString(out, peer.name);
    out += R"(,"Seen":")";
    out += formatRfc3339(peer.seen.wall, localUtcOffset(peer.seen.wall));
    out += R"("})";
  }
  out += R"(],"signals":[)";
  for (std::size_t i = 0; i < mail.size(); ++i) {
    const Signal& signal = mail[i];
    if (i > 0) out += ',';
    out += R"({"id":)" + std::to_string(signal.id) + R"(,"from":)";
    appendJsonString(out, signal.from);
    out += R"(,"kind":)";
    appendJsonString(out, signal.kind);
    out += R"(,"payload":)";
    appendPayload(out, signal.payload);
    out += R"(,"To":)";
    appendJsonString(out, signal.to);
    out += '}';
  }
  out += "]}\n";
  return {200, std::move(out)};
}

// Called by post with the mutex held and the address already charged for the request. Either makes
// a room with this peer as host or enters an existing one, and the reply carries the peer's new
// secret.
HubReply Hub::join(const std::string& roomName, const std::string& peerId, const std::string& name,
                   bool make, const std::string& address, const HubTime& now) {
  if (!validHubId(roomName, limits_.idBytes) || !validHubId(peerId, limits_.idBytes) ||
      name.size() > limits_.nameBytes) {
    return error(400, kInvalidId);
  }
  if (!guesses_.has(address, now.mono)) return slowDown();
  auto room = rooms.find(roomName);
  if (make) {
    // "taken" tells that a room exists, as a wrong code does that it does not: both cost.
    if (room != rooms.end()) return refuseGuess(409, kRoomTaken, address, now);
    // Both caps apply: all rooms together, and those this address made that still stand.
    const auto made = roomsMadeBy.find(address);
    if (rooms.size() >= limits_.rooms ||
        (made != roomsMadeBy.end() && made->second >= limits_.roomsPerAddress)) {
      return error(503, kTooManyRooms);
    }
    room = rooms.emplace(roomName, Room{peerId, address, {}, {}, 0}).first;
    roomsMadeBy[address] += 1;
  } else {
    if (room == rooms.end()) return refuseGuess(404, kNoRoom, address, now);
    // Pruning first frees the places and ids of peers that stopped polling, so a peer can come
    // back under its old id once its presence has run out.
    pruneRoom(room->second, now);
    if (room->second.peers.contains(peerId)) return error(409, kPeerTaken);
    if (room->second.peers.size() >= limits_.peersPerRoom) return error(409, kRoomFull);
  }
  Peer peer{name, makeSecret(), now, {}};
  std::string out = R"({"host":)";
  appendJsonString(out, room->second.host);
  out += R"(,"secret":)";
  appendJsonString(out, peer.secret);
  out += '}';
  // The secret was written to the reply above, before this move empties the local peer.
  room->second.peers.emplace(peerId, std::move(peer));
  return {200, std::move(out)};
}

HubReply Hub::post(std::string_view body, const std::string& address) {
  const JsonObjectText request = readJsonObject(body);
  if (request.kind == JsonTopKind::Invalid) return error(400, kInvalidJson);
  // A member that is absent or not a JSON string reads as empty. A missing op thus fails the check
  // below, and a missing room or peer fails in join or authenticate.
  const auto member = [&](const char* name) -> std::string {
    const auto found = request.members.find(name);
    if (found == request.members.end()) return {};
    return jsonStringValue(found->second).value_or(std::string());
  };
  const auto payload = [&]() -> std::string {
    const auto found = request.members.find("payload");
    return found == request.members.end() ? std::string() : std::string(found->second);
  };
  const std::string op = member("op");
  if (op != "join" && op != "signal" && op != "bus" && op != "leave") {
    return error(400, kInvalidRequest);
  }
  const std::string roomName = member("room");
  // The sender is called "from" in a signal or bus post and "peer" in a join or leave.
  const std::string self = member(op == "signal" || op == "bus" ? "from" : "peer");

  const std::lock_guard lock(mu);
  const HubTime now = clock_();
  sweep(now);
  if (!byAddress_.take(address, now.mono)) return slowDown();
  if (op == "join") {
    const auto make = request.members.find("make");
    // Compares the raw JSON text, so only the bare literal true makes a room; the string "true"
    // keeps its quotes and does not match.
    const bool making = make != request.members.end() && make->second == "true";
    return join(roomName, self, member("name"), making, address, now);
  }
  const Caller caller = authenticate(roomName, self, member("secret"), address, now);
  if (caller.room == nullptr) return caller.refusal;
  Room& room = *caller.room;

  if (op == "leave") {
    // caller.peer dangles from here on; only the room is used afterwards.
    dropPeer(room, self);
    if (room.peers.empty()) {
      freeRoom(rooms.find(roomName));
      releaseFreedMemory();
    }
    return {200, std::string(kOk)};
  }
  std::string content = payload();
  if (content.size() > limits_.messageBytes) return error(413, kTooLarge);
  const std::size_t size = cost(content);
  if (op == "signal") {
    const std::string to = member("to");
    const auto recipient = room.peers.find(to);
    if (recipient == room.peers.end()) return error(404, kNoPeer);
    Peer& target = recipient->second;
    // Each sender has its share of the mailbox, so that one that floods it fills only its own.
    const std::size_t share = std::max<std::size_t>(1, limits_.mailbox / limits_.peersPerRoom);
    const auto fromSelf = static_cast<std::size_t>(std::count_if(
        target.mail.begin(), target.mail.end(), [&](const Signal& s) { return s.from == self; }));
    if (target.mail.size() >= limits_.mailbox || fromSelf >= share ||
        room.bytes + size > limits_.roomBytes) {
      return error(429, kMailboxFull);
    }
    // nextSig is shared by all rooms, so a mailbox's ids rise but may skip numbers.
    target.mail.push_back(Signal{++nextSig, self, member("kind"), std::move(content), to});
  } else {
    // The bus is a relay of the newest: old messages make room for new ones.
    const auto dropOldest = [&] {
      room.bytes -= cost(room.bus.front().payload);
      stored_ -= cost(room.bus.front().payload);
      room.bus.pop_front();
    };
    while (!room.bus.empty() && room.bytes + size > limits_.roomBytes) dropOldest();
    // The loop ends with the room still too full only when the bus is empty, so unread mail is
    // what takes up the space.
    if (room.bytes + size > limits_.roomBytes) return error(429, kMailboxFull);
    room.bus.push_back(BusMsg{++nextBus, self, std::move(content)});
    // Trimming in batches: the 121st message drops the oldest 61 and leaves 60. The new one is at
    // the back and so survives, which matters because its size is only added below.
    if (room.bus.size() > kBusCap) {
      while (room.bus.size() > kBusKeep) dropOldest();
    }
  }
  room.bytes += size;
  stored_ += size;
  return {200, std::string(kOk)};
}

} // namespace belvane
