#pragma once
// What an online session needs from the network: the peer mesh of the page, seen from the core.
// The session sends game messages as JSON text along three paths (best-effort `state` channels,
// ordered `reliable` channels, the hub's relay) and asks whether a channel of a kind is open;
// the mesh's reports (roster, peer records, messages with their channel, relayed messages) come
// back as calls on the session, so the transport itself is only the outgoing half.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace belvane {

enum class Channel { State, Reliable };

// One remote peer as the mesh reports it.
struct PeerReport {
  std::string id;
  std::string connectionState = "new"; // "new", "connecting", "connected", "disconnected", ...
  std::optional<double> rttMs;         // last round trip, whole ms
  std::string turnServer; // the TURN server its selected candidate pair goes through, or empty
};

class Transport {
public:
  virtual ~Transport() = default;
  // Join the hub room under this id and display name; called once per session. The host makes
  // the room (`makeRoom`), and the hub names it as the room's host to everyone who joins.
  virtual void join(std::string_view room, std::string_view selfId, std::string_view name,
                    bool makeRoom) = 0;
  // Best effort to every peer on its `state` channel.
  virtual void broadcast(std::string_view message) = 0;
  // Best effort to the listed peers only, on their `state` channels.
  virtual void broadcastTo(const std::vector<std::string>& peers, std::string_view message) {
    (void)peers;
    broadcast(message);
  }
  // Ordered to every peer on its `reliable` channel, queued while it is closed.
  virtual void send(std::string_view message) = 0;
  // Through the hub's bus: slow, but needs no direct connection.
  virtual void relay(std::string_view message) = 0;
  // Whether any peer's channel of this kind is open.
  virtual bool hasOpen(Channel channel) const = 0;
  // Whether this peer's `state` channel is open and its connection sound: messages to it go
  // there, and the relay need not carry them.
  virtual bool directTo(std::string_view peer) const = 0;
  // Leave the room and drop every connection.
  virtual void close() = 0;
};

} // namespace belvane
