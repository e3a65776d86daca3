#pragma once
// An in-memory stand-in for the page, the peer mesh and the hub, so that two or more complete
// GameShells play online in one test process. Each frame it hands every shell the reports of
// its mesh (roster, peer records, messages, relayed messages) and carries out what the shell
// queued: `state` messages may be lost, duplicated, delayed and reordered; `reliable` ones
// arrive in order once the pair is connected (queued before, at most 16); relayed ones wait on
// the room's bus, which keeps its history, until the reader's next hub poll (a page's first
// poll starts from the bus's end, as the page's mesh does). A poll reports the peer records
// before the roster, as the page's mesh does. Pairs connect after `connectMs`; with `direct` off
// no channel ever opens and only the relay carries messages, as when WebRTC cannot connect;
// `relayOnly` names pages that never get a channel while the others do; a page's `turnServer`
// carries its channels through that TURN server (reported on both ends, 30 ms more round trip).
// A page may miss frames, as a busy page does, and takes the steps it missed at its next one. A
// blackout silences the whole network for a while. Each page counts the snapshot bytes that reach
// it.
#include "game/model/json.hpp"
#include "game/model/memory_storage.hpp"
#include "game/shell/game_shell.hpp"
#include "game/sim/seeded_random.hpp"

#include <algorithm>
#include <deque>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace belvane::test {

struct Conditions {
  double loss = 0;      // chance that a `state` message is lost
  double duplicate = 0; // chance that it arrives twice
  double reorder = 0;   // chance that it is held back by up to `jitterMs`
  double jitterMs = 60; // ms
  double delayMs = 10;  // ms, one way, every message
  double connectMs = 200;
  double reliableLagMs = 0; // the `reliable` channel of a pair opens this long after `state`
  double pollMs = 80;       // hub poll while no `state` channel is open
  bool direct = true;       // data channels can open
  double missedFrame = 0;   // chance that a page starts missing frames ...
  int missedRun = 1;        // ... this many in a row, and catches up at the next it gets
  // From `blackoutAtMs` on, for `blackoutMs`, the network carries nothing: `state` messages
  // sent then are lost, `reliable` ones wait for its end, and no page reaches the hub.
  double blackoutAtMs = -1;
  double blackoutMs = 0;
};

inline constexpr double HubForgetsMs = 30000; // the hub drops a peer this long after its last poll

// One browser: its storage, random sources and shell.
struct Browser {
  explicit Browser(std::uint64_t seed) : shellRandom(seed), simRandom(seed * 7919 + 1) {
    shell = std::make_unique<GameShell>(
        storage, [this] { return shellRandom(); }, [this] { return simRandom(); });
    shell->init(0);
  }
  MemoryStorage storage;
  SeededRandom shellRandom;
  SeededRandom simRandom;
  std::unique_ptr<GameShell> shell;
  Simulation& sim() { return shell->sim(); }
  NetSession* net() { return shell->net(); }
  InputHub& input() { return shell->input(); }

  // Mesh state the page would hold.
  int serial = 0;
  std::string id;
  std::string room;
  bool inRoom = false;
  bool gone = false;      // the page vanished without a word
  bool closing = false;   // the page is unloading: what it sends on channels is lost
  bool relayOnly = false; // no data channel ever opens to or from this page
  std::string turnServer; // the TURN server this page's channels go through, or empty
  double joinedAt = 0;
  double nextPoll = 0;
  double lastPollAt = 0;
  int missing = 0;          // frames this page has yet to miss
  long long busCursor = -1; // -1 until the first poll
  std::string lastPeers;
  Json events = Json::array();
  std::vector<std::pair<std::string, std::string>> queuedReliable; // (to, message)
  long long snapBytesIn = 0; // bytes of snapshots that reached this page, by either path
  int snapsIn = 0;           // and how many
};

class MemNet {
public:
  explicit MemNet(Conditions c = {}, std::uint64_t seed = 99) : cond(c), random_(seed) {}

  Browser& add(std::uint64_t seed) {
    browsers.push_back(std::make_unique<Browser>(seed));
    return *browsers.back();
  }

  // One animation frame of `ms` on every page.
  void frame(double ms = 1000.0 / 60) {
    now += ms;
    deliverDue();
    for (auto& b : browsers) {
      if (b->gone) continue;
      poll(*b);
      flushReliable(*b);
      if (b->inRoom || !b->events.empty()) {
        Json batch = {{"n", b->serial},
                      {"open", {stateOpen(*b), stateOpen(*b)}},
                      {"direct", directPeers(*b)},
                      {"ev", b->events}};
        b->events = Json::array();
        b->shell->netIn(dumpJson(batch));
      }
      if (b->missing == 0 && cond.missedFrame > 0 && random_() < cond.missedFrame) {
        b->missing = cond.missedRun;
      }
      if (b->missing > 0) {
        --b->missing;
        continue;
      }
      b->shell->frame(now, false, now / 1000);
      carryOut(*b);
    }
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Frames until `done` holds (at most `limit`); whether it did.
  template <class F>
  bool until(F done, int limit = 1200) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      frame();
    }
    return done();
  }

  // The page of `b` vanishes and the hub forgets it at once, but it says no "bye".
  void vanish(Browser& b) {
    b.gone = true;
    b.inRoom = false;
  }

  // The page of `b` dies without a word (a crashed tab, a closed lid): it sends nothing more,
  // its channels look open to the others, and the hub lists it until 30 s after its last poll.
  void crash(Browser& b) { b.gone = true; }

  // The page of `b` closes as a tab closes: it says goodbye, but its channels go down with it,
  // so only what it relays gets out.
  void unload(Browser& b) {
    b.closing = true;
    b.shell->destroy();
    carryOut(b);
    vanish(b);
  }

  // A page that crashed or lost its link is back, with the session it had.
  void revive(Browser& b) { b.gone = false; }

  // The page of `b` reloads (or its link is opened again in the same browser): a new page with
  // the old one's storage. The old page says goodbye as a closing tab does unless it `crashed`.
  Browser& reload(Browser& b, std::uint64_t seed, bool crashed = false) {
    if (crashed) {
      crash(b);
    } else {
      unload(b);
    }
    Browser& again = add(seed);
    again.storage.entries = b.storage.entries;
    return again;
  }

  // Whether the pair's `state` channel is open by now.
  bool connected(const Browser& a, const Browser& b) const {
    return cond.direct && !a.relayOnly && !b.relayOnly && listed(a) && listed(b) &&
           a.room == b.room && now >= std::max(a.joinedAt, b.joinedAt) + cond.connectMs;
  }
  // Whether the hub lists `b` in its room.
  bool listed(const Browser& b) const {
    return b.inRoom && (!b.gone || now - b.lastPollAt <= HubForgetsMs);
  }
  // Whether the pair's `reliable` channel is open by now.
  bool reliableUp(const Browser& a, const Browser& b) const {
    return connected(a, b) &&
           now >= std::max(a.joinedAt, b.joinedAt) + cond.connectMs + cond.reliableLagMs;
  }

  Conditions cond;
  double now = 0;
  std::vector<std::unique_ptr<Browser>> browsers;
  int stateSent = 0;
  int relaySent = 0;
  int snapsRelayed = 0; // of them, snapshots

private:
  struct Packet {
    double due;
    long order;
    Browser* to;
    Json event;
  };
  struct BusEntry {
    long long id;
    std::string room;
    std::string from;
    Json message;
  };

  Json directPeers(const Browser& b) const {
    Json ids = Json::array();
    for (const auto& o : browsers) {
      if (o.get() != &b && connected(b, *o)) ids.push_back(o->id);
    }
    return ids;
  }

  // Polls are slow only while every peer has a direct channel (the relay is read by polling).
  bool allDirect(const Browser& b) const {
    bool any = false;
    for (const auto& o : browsers) {
      if (o.get() == &b || !listed(*o) || o->room != b.room) continue;
      if (!connected(b, *o)) return false;
      any = true;
    }
    return any;
  }

  bool stateOpen(const Browser& b) const {
    for (const auto& o : browsers) {
      if (o.get() != &b && connected(b, *o)) return true;
    }
    return false;
  }

  std::vector<Browser*> roomOf(const Browser& b) {
    std::vector<Browser*> out;
    for (auto& o : browsers) {
      if (listed(*o) && o->room == b.room) out.push_back(o.get());
    }
    return out;
  }

  bool blackedOut() const {
    return cond.blackoutAtMs >= 0 && now >= cond.blackoutAtMs &&
           now < cond.blackoutAtMs + cond.blackoutMs;
  }

  void poll(Browser& b) {
    if (!b.inRoom || now < b.nextPoll || blackedOut()) return;
    b.nextPoll = now + (allDirect(b) ? 2000 : cond.pollMs);
    b.lastPollAt = now;
    Json ids = Json::array();
    std::string host;
    for (Browser* o : roomOf(b)) {
      ids.push_back(o->id);
      // The room's maker, as the hub names it: the host's page makes the room.
      if (o->net() && o->net()->isHost()) host = o->id;
    }
    reportPeers(b);
    b.events.push_back({{"k", "roster"}, {"ids", ids}, {"host", host}});
    const bool first = b.busCursor < 0;
    for (const BusEntry& e : bus_) {
      if (e.id <= b.busCursor || e.room != b.room || e.from == b.id) continue;
      if (first) continue;
      b.events.push_back({{"k", "bus"}, {"from", e.from}, {"m", dumpJson(e.message)}});
      countSnapshot(b, b.events.back()["m"]);
    }
    b.busCursor = std::max(b.busCursor, bus_.empty() ? 0 : bus_.back().id);
  }

  void reportPeers(Browser& b) {
    Json list = Json::array();
    for (Browser* o : roomOf(b)) {
      if (o == &b) continue;
      const bool up = connected(b, *o);
      const std::string turn = b.turnServer.empty() ? o->turnServer : b.turnServer;
      const double rtt = 2 * cond.delayMs + (turn.empty() ? 0 : 30);
      list.push_back({{"id", o->id},
                      {"state", up ? "connected" : "connecting"},
                      {"rtt", up ? Json(rtt) : Json(nullptr)},
                      {"turn", up && !turn.empty() ? Json(turn) : Json(nullptr)}});
    }
    const std::string text = dumpJson(list);
    if (text == b.lastPeers) return;
    b.lastPeers = text;
    b.events.push_back({{"k", "peers"}, {"list", list}});
  }

  // A pair whose `reliable` channel opened gets the messages queued for it.
  void flushReliable(Browser& b) {
    auto& queue = b.queuedReliable;
    for (auto it = queue.begin(); it != queue.end();) {
      Browser* to = find(it->first);
      if (to && reliableUp(b, *to)) {
        post(*to, {{"k", "msg"}, {"from", b.id}, {"m", it->second}}, cond.delayMs);
        it = queue.erase(it);
      } else {
        ++it;
      }
    }
  }

  Browser* find(const std::string& id) {
    for (auto& o : browsers) {
      if (o->id == id && o->inRoom) return o.get();
    }
    return nullptr;
  }

  void post(Browser& to, Json event, double delay) {
    event["at"] = now + delay;
    packets_.push_back({now + delay, order_++, &to, std::move(event)});
  }

  void deliverDue() {
    std::stable_sort(packets_.begin(), packets_.end(), [](const Packet& a, const Packet& b) {
      return a.due < b.due || (a.due == b.due && a.order < b.order);
    });
    while (!packets_.empty() && packets_.front().due <= now) {
      Packet p = std::move(packets_.front());
      packets_.pop_front();
      if (p.to->gone || !p.to->inRoom) continue;
      countSnapshot(*p.to, p.event["m"]);
      p.to->events.push_back(std::move(p.event));
    }
  }

  // A message travels as its own JSON text; a snapshot counts at that size.
  static void countSnapshot(Browser& b, const Json& text) {
    if (!text.is_string()) return;
    const Json message = parseJson(text.get_ref<const std::string&>());
    const Json* t = jsonMember(message, "t");
    if (!t || !t->is_string() || t->get<std::string>() != "s") return;
    b.snapBytesIn += static_cast<long long>(text.get_ref<const std::string&>().size());
    b.snapsIn += 1;
  }

  void carryOut(Browser& b) {
    const std::string text = b.shell->takeNetOut();
    if (text.empty()) return;
    const Json ops = parseJson(text);
    ASSERT_TRUE(ops.is_array()) << text;
    for (const Json& op : ops) {
      const std::string kind = op[0].get<std::string>();
      const int serial = op[1].get<int>();
      if (kind == "join") {
        b.serial = serial;
        b.room = op[2].get<std::string>();
        b.id = op[3].get<std::string>();
        b.inRoom = true;
        b.joinedAt = now;
        b.nextPoll = now;
        b.lastPeers.clear();
        b.queuedReliable.clear();
        b.busCursor = -1;
        continue;
      }
      if (serial != b.serial || !b.inRoom) continue;
      if (kind == "close") {
        b.inRoom = false;
        continue;
      }
      // A targeted state send names its peers ahead of its message: ["t", n, [peers], message].
      const bool targeted = kind == "t";
      const Json& message = targeted ? op[3] : op[2];
      if (kind == "r") {
        relaySent += 1;
        if (const Json* t = jsonMember(message, "t"); t && *t == "s") snapsRelayed += 1;
        bus_.push_back({++busId_, b.room, b.id, message});
        continue;
      }
      for (Browser* o : roomOf(b)) {
        if (o == &b) continue;
        if (b.closing && kind != "r") continue;
        if (kind == "b" || targeted) {
          if (!connected(b, *o)) continue;
          if (targeted && std::find(op[2].begin(), op[2].end(), Json(o->id)) == op[2].end()) {
            continue;
          }
          stateSent += 1;
          if (blackedOut() || random_() < cond.loss) continue;
          const int copies = random_() < cond.duplicate ? 2 : 1;
          for (int k = 0; k < copies; ++k) {
            const double late = random_() < cond.reorder ? random_() * cond.jitterMs : 0;
            post(*o, {{"k", "msg"}, {"from", b.id}, {"m", dumpJson(message)}, {"ch", "state"}},
                 cond.delayMs + late);
          }
        } else if (kind == "s") {
          if (reliableUp(b, *o)) {
            const double held = blackedOut() ? cond.blackoutAtMs + cond.blackoutMs - now : 0;
            post(*o, {{"k", "msg"}, {"from", b.id}, {"m", dumpJson(message)}, {"ch", "reliable"}},
                 held + cond.delayMs);
          } else {
            b.queuedReliable.emplace_back(o->id, dumpJson(message));
            const auto forPeer = [&](const auto& entry) { return entry.first == o->id; };
            if (std::count_if(b.queuedReliable.begin(), b.queuedReliable.end(), forPeer) > 16) {
              b.queuedReliable.erase(
                  std::find_if(b.queuedReliable.begin(), b.queuedReliable.end(), forPeer));
            }
          }
        }
      }
    }
  }

  SeededRandom random_;
  std::deque<Packet> packets_;
  long order_ = 0;
  std::vector<BusEntry> bus_;
  long long busId_ = 0;
};

} // namespace belvane::test
