// The ICE servers the host hands to its pages (GET /api/ice) so that friends over the internet
// can connect: STUN servers to learn their outside addresses, TURN servers to relay for those
// behind strict NATs. The setting is one comma-separated list,
//   stun:HOST[:PORT]  or  turn:USER:PASSWORD@HOST[:PORT][?transport=udp|tcp]
// (also stuns: and turns:), or "none" for no servers at all. USER and PASSWORD take any
// character: "%" followed by two hex digits stands for that byte, so a comma is written %2C and
// a percent sign %25. A host given the TURN servers' shared secret instead (--turn-secret) lists
// them as turn:HOST[:PORT] and signs time-limited credentials for every answer: the user name is
// the expiry time and "belvane", the password the base64 of HMAC-SHA1(secret, user name), the
// scheme TURN servers such as coturn check ("use-auth-secret"); a page's credentials then stop
// working a day later, whoever copied them. A TURN password must reach the page, which gives it to
// the browser, but nothing else: parse errors name the entry by its number and never quote it, and
// the log shows each server without its credentials.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace belvane {

struct IceServer {
  std::string url;          // "turn:turn.example.org:3478?transport=udp", without credentials
  std::string username;     // TURN only; empty for STUN
  std::string credential;   // TURN only; the password, never logged
  bool timeLimited = false; // TURN: credentials made from the shared secret for each answer
};

// How long time-limited TURN credentials stay good: a page asks for fresh ones at every online
// session, and an allocation must be refreshed with them for as long as its match runs.
inline constexpr std::int64_t TurnCredentialSeconds = 24 * 60 * 60;

// Parses the setting's text; `source` names where it came from ("--ice") for the error. With
// `secretGiven`, a TURN server written without USER:PASSWORD@ takes time-limited credentials.
// Throws SettingsError.
std::vector<IceServer> parseIceServers(std::string_view text, std::string_view source,
                                       bool secretGiven = false);

// The body of /api/ice: {"iceServers":[...]} in the browser's RTCIceServer form, or
// {"iceServers":null} when the host has no setting (the page then keeps its own list).
// Time-limited servers get credentials that expire TurnCredentialSeconds after `nowSeconds`
// (Unix time), signed with `secret`.
std::string iceBody(const std::optional<std::vector<IceServer>>& servers,
                    std::string_view secret = {}, std::int64_t nowSeconds = 0);

// The user name and password of a time-limited TURN account that ends at `expiresAt`.
std::pair<std::string, std::string> timeLimitedCredentials(std::string_view secret,
                                                           std::int64_t expiresAt);

// What /api/ice answers, made anew for every request so that time-limited credentials are
// fresh. Built from the setting (nullopt: none) and the shared secret.
class IceAnswer {
public:
  using Clock = std::function<std::int64_t()>; // Unix time in seconds

  IceAnswer(std::optional<std::vector<IceServer>> servers = std::nullopt, std::string secret = {},
            Clock clock = nullptr);
  std::string body() const;

private:
  std::optional<std::vector<IceServer>> servers_;
  std::string secret_;
  Clock clock_;
  std::string fixed_; // the body when no server is time-limited: made once
};

// For the log: the URLs, TURN ones marked as carrying credentials; "none" for an empty list.
std::string describeIceServers(const std::vector<IceServer>& servers);

} // namespace belvane
