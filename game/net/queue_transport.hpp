#pragma once
// The transport of the page: the core never calls into the page in the middle of a step, so
// every send becomes an entry of an outgoing queue that the page drains once per frame and
// carries out on its PeerMesh, and the mesh's reports come back as one batch per frame
// (`deliverNetEvents`). Each session's mesh has a serial number; reports of an older mesh,
// still arriving after a new session began, are dropped.
//
// Queue entries, as one JSON array per drain: ["join", n, room, selfId, name, makeRoom],
// ["b", n, message], ["t", n, [peer id, ...], message] (to those peers only, on their `state`
// channels), ["s", n, message], ["r", n, message], ["close", n].
// A report batch: {"n": serial, "open": [state, reliable], "direct": [peer id, ...],
// "ev": [event, ...]} ("direct" lists the peers whose `state` channel is open and sound) with
// events
// {"k":"roster","ids":[...],"host":id of the room's maker}, {"k":"refused","why"},
// {"k":"peers","list":[{"id","state","rtt","turn"}]} ("turn": the TURN server a peer's link goes
// through, null without one), {"k":"msg","from","m","at"} and {"k":"bus","from","m","at"}. A
// message "m" is its own JSON text, parsed alone, so that one the core cannot take (nested too
// deep, say) is dropped by itself and not with its batch.
#include "game/model/json.hpp"
#include "game/net/transport.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace belvane {

class NetSession;

class QueueTransport final : public Transport {
public:
  QueueTransport() { out_.reserve(16384); }

  void join(std::string_view room, std::string_view selfId, std::string_view name,
            bool makeRoom) override;
  void broadcast(std::string_view message) override { push("b", message); }
  void broadcastTo(const std::vector<std::string>& peers, std::string_view message) override;
  void send(std::string_view message) override { push("s", message); }
  void relay(std::string_view message) override { push("r", message); }
  bool hasOpen(Channel channel) const override {
    return channel == Channel::State ? stateOpen_ : reliableOpen_;
  }
  bool directTo(std::string_view peer) const override;
  void close() override;

  // The entries queued since the last drain, as a JSON array; "" when there are none.
  std::string drain();
  int serial() const { return serial_; }
  // The open channels the page last reported for mesh `serial`.
  void setOpen(int serial, bool state, bool reliable);
  // The peers the page last reported as reached over a direct `state` channel.
  void setDirect(int serial, std::vector<std::string> peers);

private:
  void push(std::string_view op, std::string_view message);

  std::string out_;
  int serial_ = 0;
  bool stateOpen_ = false;
  bool reliableOpen_ = false;
  std::vector<std::string> direct_;
};

// Hands one report batch of the page (parsed) to the session; `nowMs` stands in for arrival
// times the batch does not give.
void deliverNetEvents(NetSession& session, QueueTransport& transport, const Json& batch,
                      double nowMs);

} // namespace belvane
