// The ICE servers the host hands to its pages (GET /api/ice) so that friends over the internet
// can connect: STUN servers to learn their outside addresses, TURN servers to relay for those
// behind strict NATs. The setting is one comma-separated list,
//   stun:HOST[:PORT]  or  turn:USER:PASSWORD@HOST[:PORT][?transport=udp|tcp]
// (also stuns: and turns:), or "none" for no servers at all. A TURN password must reach the
// page, which gives it to the browser, but nothing else: parse errors name the entry by its
// number and never quote it, and the log shows each server without its credentials.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace belvane {

struct IceServer {
  std::string url;        // "turn:turn.example.org:3478?transport=udp", without credentials
  std::string username;   // TURN only; empty for STUN
  std::string credential; // TURN only; the password, never logged
};

// Parses the setting's text; `source` names where it came from ("--ice") for the error.
// Throws SettingsError.
std::vector<IceServer> parseIceServers(std::string_view text, std::string_view source);

// The body of /api/ice: {"iceServers":[...]} in the browser's RTCIceServer form, or
// {"iceServers":null} when the host has no setting (the page then keeps its own list).
std::string iceBody(const std::optional<std::vector<IceServer>>& servers);

// For the log: the URLs, TURN ones marked as carrying credentials; "none" for an empty list.
std::string describeIceServers(const std::vector<IceServer>& servers);

} // namespace belvane
