#include "host/hub.hpp"

#include "host/json_text.hpp"

#include <limits>
#include <vector>

namespace belvane {

namespace {

constexpr std::string_view kInvalidQuery = R"({"error":"invalid query"})";
constexpr std::string_view kInvalidJson = R"({"error":"invalid JSON"})";
constexpr std::string_view kInvalidRequest = R"({"error":"invalid request"})";
constexpr std::string_view kOk = R"({"ok":true})";

void appendPayload(std::string& out, std::string_view payload) {
  if (payload.empty()) {
    out += "null";
  } else {
    appendCompactJson(out, payload);
  }
}

template <class Item>
void trim(std::deque<Item>& list, std::size_t cap, std::size_t keep) {
  if (list.size() > cap) list.erase(list.begin(), list.end() - static_cast<std::ptrdiff_t>(keep));
}

} // namespace

HubTime systemHubTime() {
  return {std::chrono::system_clock::now(), std::chrono::steady_clock::now()};
}

std::int64_t parseCursor(std::string_view text) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    const int digit = c - '0';
    if (value > (kMax - digit) / 10) return kMax;
    value = value * 10 + digit;
  }
  return value;
}

Hub::Hub(HubClock clock) : clock_(std::move(clock)) {}

void Hub::prune(const HubTime& now) {
  const auto cutoff = now.mono - kPresence;
  for (auto room = peers.begin(); room != peers.end();) {
    std::erase_if(room->second, [&](const auto& entry) { return entry.second.seen.mono < cutoff; });
    room = room->second.empty() ? peers.erase(room) : std::next(room);
  }
}

HubReply Hub::poll(const PollRequest& request) {
  if (request.room.empty() || request.peer.empty()) return {400, std::string(kInvalidQuery)};
  const std::int64_t since = parseCursor(request.since);
  const std::int64_t busSince = parseCursor(request.busSince);

  std::vector<Peer> roomPeers;
  std::vector<Signal> mail;
  std::vector<BusMsg> news;
  {
    const std::lock_guard lock(mu);
    const HubTime now = clock_();
    prune(now);
    auto& room = peers[request.room];
    room.insert_or_assign(request.peer, Peer{request.peer, request.name, now});
    roomPeers.reserve(room.size());
    for (const auto& entry : room) roomPeers.push_back(entry.second);
    if (const auto list = signals.find(request.room); list != signals.end()) {
      for (const Signal& signal : list->second) {
        if (signal.to == request.peer && signal.id > since) mail.push_back(signal);
      }
    }
    if (const auto list = bus.find(request.room); list != bus.end()) {
      for (const BusMsg& message : list->second) {
        if (message.from != request.peer && message.id > busSince) news.push_back(message);
      }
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
  out += R"(],"peers":[)";
  for (std::size_t i = 0; i < roomPeers.size(); ++i) {
    const Peer& peer = roomPeers[i];
    if (i > 0) out += ',';
    out += R"({"id":)";
    appendJsonString(out, peer.id);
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

HubReply Hub::post(std::string_view body) {
  const JsonObjectText request = readJsonObject(body);
  if (request.kind == JsonTopKind::Invalid) return {400, std::string(kInvalidJson)};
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

  const std::lock_guard lock(mu);
  if (op == "signal") {
    auto& list = signals[member("room")];
    list.push_back(Signal{++nextSig, member("from"), member("kind"), payload(), member("to")});
    trim(list, kSignalCap, kSignalKeep);
  } else if (op == "bus") {
    auto& list = bus[member("room")];
    list.push_back(BusMsg{++nextBus, member("from"), payload()});
    trim(list, kBusCap, kBusKeep);
  } else if (op == "leave") {
    if (const auto room = peers.find(member("room")); room != peers.end()) {
      room->second.erase(member("peer"));
    }
  } else {
    return {400, std::string(kInvalidRequest)};
  }
  return {200, std::string(kOk)};
}

} // namespace belvane
