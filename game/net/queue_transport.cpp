/*
 * Turns the session's sends into comma-separated text entries that drain wraps into one JSON
 * array, and feeds the page's report batches back into the transport and the session. Each entry
 * carries the serial that join raises, and a batch counts only while its number equals that
 * serial. Within a batch the channel state is applied before the events, so a session callback
 * that asks hasOpen or directTo gets the answer of the same batch.
 */
#include "game/net/queue_transport.hpp"

#include "game/net/net_session.hpp"

#include <algorithm>

namespace belvane {

namespace {

// Written as a JSON string, so that a quote or bracket in a name cannot break the entry around it.
void appendText(std::string& out, std::string_view text) {
  out += dumpJson(Json(std::string(text)));
}

// A missing key and a value that is not a string both read as empty, so a null "turn" gives "".
std::string textOf(const Json& object, std::string_view key) {
  const Json* v = jsonMember(object, key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

} // namespace

void QueueTransport::join(std::string_view room, std::string_view selfId, std::string_view name,
                          bool makeRoom) {
  // Raised before the entry is written, so that the entry names the new mesh and reports of the
  // one before stop matching. The channel state is cleared with it, since it described the old
  // mesh.
  serial_ += 1;
  stateOpen_ = reliableOpen_ = false;
  direct_.clear();
  if (!out_.empty()) out_ += ',';
  out_ += R"(["join",)";
  out_ += std::to_string(serial_);
  out_ += ',';
  appendText(out_, room);
  out_ += ',';
  appendText(out_, selfId);
  out_ += ',';
  appendText(out_, name);
  out_ += makeRoom ? ",true]" : ",false]";
}

void QueueTransport::close() {
  if (!out_.empty()) out_ += ',';
  out_ += R"(["close",)";
  out_ += std::to_string(serial_);
  out_ += ']';
  // Cleared here and not on a later report, so that hasOpen and directTo answer false as soon as
  // close returns.
  stateOpen_ = reliableOpen_ = false;
  direct_.clear();
}

// Both arguments go in unescaped: op is a plain literal and message must already be one complete
// JSON value. With serial 3, push("s", "{}") appends ["s",3,{}].
void QueueTransport::push(std::string_view op, std::string_view message) {
  if (!out_.empty()) out_ += ',';
  out_ += "[\"";
  out_ += op;
  out_ += "\",";
  out_ += std::to_string(serial_);
  out_ += ',';
  out_ += message;
  out_ += ']';
}

void QueueTransport::broadcastTo(const std::vector<std::string>& peers, std::string_view message) {
  // The peers ahead of the message, so that the message stays the entry's last value: the page
  // hands it on as the text between the peers and the closing bracket.
  if (!out_.empty()) out_ += ',';
  out_ += R"(["t",)";
  out_ += std::to_string(serial_);
  out_ += ",[";
  for (std::size_t i = 0; i < peers.size(); ++i) {
    if (i > 0) out_ += ',';
    appendText(out_, peers[i]);
  }
  out_ += "],";
  out_ += message;
  out_ += ']';
}

std::string QueueTransport::drain() {
  if (out_.empty()) return {};
  std::string text;
  // Room for the entries and the two brackets. The text is copied, not moved out, so that out_ can
  // go on using its buffer.
  text.reserve(out_.size() + 2);
  text += '[';
  text += out_;
  text += ']';
  out_.clear();
  return text;
}

void QueueTransport::setOpen(int serial, bool state, bool reliable) {
  if (serial != serial_) return;
  stateOpen_ = state;
  reliableOpen_ = reliable;
}

void QueueTransport::setDirect(int serial, std::vector<std::string> peers) {
  if (serial == serial_) direct_ = std::move(peers);
}

bool QueueTransport::directTo(std::string_view peer) const {
  return std::find(direct_.begin(), direct_.end(), peer) != direct_.end();
}

void deliverNetEvents(NetSession& session, QueueTransport& transport, const Json& batch,
                      double nowMs) {
  if (!batch.is_object()) return;
  const Json* n = jsonMember(batch, "n");
  // A missing or non-numeric "n" becomes -1, which matches no serial, as they count up from 0.
  if (!n || jsonDouble(*n).value_or(-1) != transport.serial()) return;
  // Without a two-element array the flags stay as they were; an element that is not a boolean
  // counts as closed.
  if (const Json* open = jsonMember(batch, "open"); open && open->is_array() && open->size() == 2) {
    transport.setOpen(transport.serial(), (*open)[0].is_boolean() && (*open)[0].get<bool>(),
                      (*open)[1].is_boolean() && (*open)[1].get<bool>());
  }
  // The list replaces the earlier one whole: an empty array clears it, while a batch without
  // "direct" keeps it.
  if (const Json* direct = jsonMember(batch, "direct"); direct && direct->is_array()) {
    std::vector<std::string> peers;
    for (const Json& id : *direct) {
      if (id.is_string()) peers.push_back(id.get<std::string>());
    }
    transport.setDirect(transport.serial(), std::move(peers));
  }
  const Json* events = jsonMember(batch, "ev");
  if (!events || !events->is_array()) return;
  for (const Json& e : *events) {
    if (!e.is_object()) continue;
    const std::string kind = textOf(e, "k");
    const Json* at = jsonMember(e, "at");
    const double atMs = at ? jsonDouble(*at).value_or(nowMs) : nowMs;
    if (kind == "roster") {
      std::vector<std::string> ids;
      // A roster without a usable list still reaches the session, with no ids.
      if (const Json* list = jsonMember(e, "ids"); list && list->is_array()) {
        for (const Json& id : *list) {
          if (id.is_string()) ids.push_back(id.get<std::string>());
        }
      }
      session.onRoster(ids, textOf(e, "host"));
    } else if (kind == "refused") {
      session.onRefused();
    } else if (kind == "peers") {
      std::vector<PeerReport> peers;
      if (const Json* list = jsonMember(e, "list"); list && list->is_array()) {
        for (const Json& p : *list) {
          if (!p.is_object()) continue;
          PeerReport r;
          r.id = textOf(p, "id");
          r.connectionState = textOf(p, "state");
          if (const Json* rtt = jsonMember(p, "rtt")) r.rttMs = jsonDouble(*rtt);
          r.turnServer = textOf(p, "turn");
          peers.push_back(std::move(r));
        }
      }
      session.onPeers(std::move(peers));
    } else if (kind == "msg" || kind == "bus") {
      const Json* text = jsonMember(e, "m");
      if (!text || !text->is_string()) continue;
      const Json m = parseJson(text->get_ref<const std::string&>());
      // Skips this one message; the loop goes on with the events after it.
      if (m.is_discarded()) continue;
      if (kind == "msg") {
        session.onMessage(textOf(e, "from"), m, atMs);
      } else {
        session.onBus(textOf(e, "from"), m, atMs);
      }
    }
    // A report may have ended the session's mesh (a lost peer closes nothing, but a callback
    // may start a new session); later events of this batch are then stale.
    if (transport.serial() != static_cast<int>(jsonDouble(*n).value_or(-1))) return;
  }
}

} // namespace belvane
