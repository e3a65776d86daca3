/*
 * Turns a comma-separated list of STUN and TURN servers into checked entries, and those into the
 * JSON a browser is given. parseIceServers splits the text and hands each piece to parseEntry, and
 * the first bad piece ends the parse with a SettingsError. IceAnswer keeps the parsed list and
 * gives out the body: one fixed text when no server needs time-limited credentials, otherwise a
 * new one per call, signed by timeLimitedCredentials with the shared secret and the current time.
 */
#include "host/ice_servers.hpp"

#include "host/hmac_sha1.hpp"
#include "host/json_text.hpp"
#include "host/settings.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>

namespace belvane {

namespace {

// Ends the error messages of parseIceServers, so whoever wrote the list sees the accepted form
// beside the reason.
constexpr std::string_view kForm =
    "each server is stun:HOST[:PORT] or turn:USER:PASSWORD@HOST[:PORT][?transport=udp|tcp] "
    "(or stuns:, turns:), separated by commas, or the word none; write a comma in a user or "
    "password as %2C and a percent sign as %25";
constexpr std::string_view kTurnUser = "belvane"; // the user part of time-limited user names

bool isAlnum(char c) {
  // The cast matters: std::isalnum is undefined for negative values, which a plain char above 0x7F
  // may have.
  return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// A DNS name or dotted IPv4 address: labels of letters, digits and inner hyphens.
bool isHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  std::size_t start = 0;
  for (;;) {
    // Without another dot, find gives npos and min turns that into the end of the text, which
    // marks the last label. In "turn.lan" the first label ends at 4, and the second starts at 5
    // and ends at 8, the size. A trailing dot leaves an empty last label and is refused.
    const std::size_t dot = std::min(host.find('.', start), host.size());
    const std::string_view label = host.substr(start, dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
      return false;
    }
    if (!std::all_of(label.begin(), label.end(), [](char c) { return isAlnum(c) || c == '-'; })) {
      return false;
    }
    if (dot == host.size()) return true;
    start = dot + 1;
  }
}

// "[...]" holding an IPv6 address's characters (the browser checks the address itself).
bool isBracketedIpv6(std::string_view host) {
  // The shortest text accepted is "[::]", four characters.
  if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
  const std::string_view inside = host.substr(1, host.size() - 2);
  // At least one colon is required, so an IPv4 address in brackets is refused.
  return inside.find(':') != std::string_view::npos &&
         std::all_of(inside.begin(), inside.end(), [](char c) {
           return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.';
         });
}

bool isPort(std::string_view text) {
  // The limit of five digits also keeps std::stoi within range: it sees 99999 at most, and the
  // check below does the rest.
  if (text.empty() || text.size() > 5) return false;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  const int value = std::stoi(std::string(text));
  return value >= 1 && value <= 65535;
}

bool hasControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up would be negative and count as below 0x20. As
    // unsigned they pass, so UTF-8 text is accepted.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // No digit has a negative value, so callers test the sign.
  return -1;
}

// "%2C" and the like decoded; nullopt when a "%" starts no escape.
std::optional<std::string> percentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must still be there: "%2" at the end of the text is refused.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // For "%2C" this is 2 * 16 + 12 = 44, the comma.
    out += static_cast<char>(high * 16 + low);
    // Steps over the two digits, so decoded text is not decoded again: "%2525" gives "%25".
    i += 2;
  }
  return out;
}

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool isScheme(std::string_view scheme) {
  const std::string lower = lowered(scheme);
  return lower == "stun" || lower == "stuns" || lower == "turn" || lower == "turns";
}

// A colon alone is not enough: "b@host:3478" has one, but "b@host" is no scheme, so the piece
// counts as having none.
bool hasScheme(std::string_view entry) {
  const std::size_t colon = entry.find(':');
  return colon != std::string_view::npos && isScheme(entry.substr(0, colon));
}

// Strips spaces only; a tab or line break stays and makes the entry fail its checks.
std::string_view trimSpace(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// One entry; `fail` throws with the reason. The entry's own text is never put in the reason.
template <typename Fail>
IceServer parseEntry(std::string_view entry, bool secretGiven, const Fail& fail) {
  // The code after each check relies on fail not returning: it uses the position or value that was
  // just tested, such as this colon.
  const std::size_t colon = entry.find(':');
  if (colon == std::string_view::npos) fail("it has no scheme (stun:, stuns:, turn: or turns:)");
  const std::string scheme = lowered(entry.substr(0, colon));
  if (!isScheme(scheme)) fail("its scheme is not stun:, stuns:, turn: or turns:");
  const bool turn = scheme == "turn" || scheme == "turns";
  std::string_view rest = entry.substr(colon + 1);
  if (rest.starts_with("//")) fail("write it without \"//\" after the scheme");

  IceServer server;
  // The last "@" ends the credentials, so a password may hold one unescaped: "turn:ann:p@ss@host"
  // has the password "p@ss".
  const std::size_t at = rest.rfind('@');
  if (turn && at == std::string_view::npos) {
    if (!secretGiven) {
      fail("a TURN server needs USER:PASSWORD@ before its host (or the host the servers' shared "
           "secret, --turn-secret)");
    }
    // User and credential stay empty here; iceBody fills them in when it writes the server out.
    server.timeLimited = true;
  } else if (turn) {
    const std::string_view credentials = rest.substr(0, at);
    // The first colon splits, so a password may hold colons but a user must write one as %3A.
    // Splitting comes before decoding, or that escaped colon would split too.
    const std::size_t split = credentials.find(':');
    if (split == std::string_view::npos || split == 0 || split + 1 == credentials.size()) {
      fail("a TURN server needs a user and a password, as USER:PASSWORD@");
    }
    const auto user = percentDecoded(credentials.substr(0, split));
    const auto password = percentDecoded(credentials.substr(split + 1));
    if (!user || !password) {
      fail("a % in its user or password starts no escape: write a percent sign as %25 (and a "
           "comma as %2C)");
    }
    server.username = *user;
    server.credential = *password;
    // Checked after decoding, since an escape such as %0A only becomes a control character there.
    if (hasControl(server.username) || hasControl(server.credential)) {
      fail("its user or password holds a control character");
    }
    rest = rest.substr(at + 1);
  } else if (at != std::string_view::npos) {
    fail("a STUN server takes no user or password");
  }

  std::string_view query;
  // The credentials are already cut off, so a "?" in a password is not mistaken for the start of
  // the query.
  if (const std::size_t mark = rest.find('?'); mark != std::string_view::npos) {
    query = rest.substr(mark);
    rest = rest.substr(0, mark);
    if (!turn) fail("a STUN server takes no ?transport=");
    if (query != "?transport=udp" && query != "?transport=tcp") {
      fail("the only query a TURN server takes is ?transport=udp or ?transport=tcp");
    }
  }

  std::string_view host = rest;
  std::string_view port;
  // A colon starts a port only when it comes after any "]". In "[::]:3478" the bracket is at 3 and
  // the last colon at 4, so the port is 3478; in "[::]" the last colon is at 2, inside the
  // address. An IPv6 address without brackets ends up refused, by the port check or the host
  // check.
  const std::size_t portColon = rest.rfind(':');
  const std::size_t bracket = rest.rfind(']');
  if (portColon != std::string_view::npos &&
      (bracket == std::string_view::npos || portColon > bracket)) {
    host = rest.substr(0, portColon);
    port = rest.substr(portColon + 1);
    if (!isPort(port)) fail("its port is not a whole number from 1 to 65535");
  }
  if (!isHostName(host) && !isBracketedIpv6(host)) {
    fail("its host is not a host name, an IPv4 address or an [IPv6] address");
  }

  // Built from the checked parts without the user and password, which is why describeIceServers
  // can print it.
  server.url = scheme + ":" + std::string(rest) + std::string(query);
  return server;
}

} // namespace

std::vector<IceServer> parseIceServers(std::string_view text, std::string_view source,
                                       bool secretGiven) {
  const std::string where = "bad ICE servers from " + std::string(source) + ": ";
  // The word none gives a valid empty list, meaning no servers at all, while an empty text is an
  // error.
  if (trimSpace(text) == "none") return {};
  if (trimSpace(text).empty())
    throw SettingsError(where + "the list is empty; " + std::string(kForm));
  std::vector<std::string_view> entries;
  for (std::size_t start = 0;;) {
    // The last piece runs to the end of the text. A trailing comma leaves an empty piece, which is
    // reported under its own number: "stun:a," fails at server 2.
    const std::size_t comma = std::min(text.find(',', start), text.size());
    entries.push_back(trimSpace(text.substr(start, comma - start)));
    if (comma == text.size()) break;
    start = comma + 1;
  }
  std::vector<IceServer> servers;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string_view entry = entries[i];
    const auto fail = [&](std::string_view reason) {
      throw SettingsError(where + "server " + std::to_string(i + 1) + ": " + std::string(reason) +
                          "; " + std::string(kForm));
    };
    if (entry.empty()) fail("it is empty");
    // A piece after a TURN entry that holds an "@" but names no scheme is the rest of that
    // entry, split off by a comma in its user or password.
    for (std::size_t j = i + 1; j < entries.size() && !hasScheme(entries[j]); ++j) {
      // "turn:ann:a,b@host" arrives as "turn:ann:a" and "b@host". Left to parseEntry, the first
      // piece would be blamed for missing credentials or a bad port, and nothing would point to
      // the comma.
      if (lowered(entry).starts_with("turn") && entries[j].find('@') != std::string_view::npos) {
        fail("a comma in its user or password splits it from the rest: write each comma there "
             "as %2C");
      }
    }
    servers.push_back(parseEntry(entry, secretGiven, fail));
  }
  return servers;
}

// The user name is the expiry and a fixed word, as in "1700003600:belvane", and the password is
// its HMAC-SHA1 in base64. A TURN server holding the same secret can recompute it without being
// told of the user, and a changed expiry no longer matches.
std::pair<std::string, std::string> timeLimitedCredentials(std::string_view secret,
                                                           std::int64_t expiresAt) {
  std::string user = std::to_string(expiresAt) + ":" + std::string(kTurnUser);
  const Sha1Digest mac = hmacSha1(secret, user);
  return {std::move(user), base64(mac.data(), mac.size())};
}

// No list at all is written as null and an empty one as [], so the reader can tell "not
// configured" from "none".
std::string iceBody(const std::optional<std::vector<IceServer>>& servers, std::string_view secret,
                    std::int64_t nowSeconds) {
  if (!servers) return "{\"iceServers\":null}\n";
  std::string out = "{\"iceServers\":[";
  for (std::size_t i = 0; i < servers->size(); ++i) {
    const IceServer& server = (*servers)[i];
    if (i > 0) out += ',';
    out += "{\"urls\":";
    appendJsonString(out, server.url);
    std::pair<std::string, std::string> account{server.username, server.credential};
    if (server.timeLimited) {
      // Every server in one body gets the same nowSeconds, and so the same account and expiry.
      account = timeLimitedCredentials(secret, nowSeconds + TurnCredentialSeconds);
    }
    // A STUN server has no user and leaves both keys out. A TURN server from parseEntry has a user
    // or is time-limited, so it gets both.
    if (!account.first.empty()) {
      out += ",\"username\":";
      appendJsonString(out, account.first);
      out += ",\"credential\":";
      appendJsonString(out, account.second);
    }
    out += '}';
  }
  out += "]}\n";
  return out;
}

IceAnswer::IceAnswer(std::optional<std::vector<IceServer>> servers, std::string secret, Clock clock)
    : servers_(std::move(servers)), secret_(std::move(secret)), clock_(std::move(clock)) {
  if (!clock_) {
    clock_ = [] {
      return std::chrono::duration_cast<std::chrono::seconds>(
                 std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
  }
  // Looks at the member, because the parameter has been moved from by now.
  const bool timeLimited =
      servers_ && std::any_of(servers_->begin(), servers_->end(),
                              [](const IceServer& s) { return s.timeLimited; });
  if (!timeLimited) fixed_ = iceBody(servers_);
}

std::string IceAnswer::body() const {
  // An empty fixed_ means that the body must be built anew; iceBody never returns an empty text,
  // so the two cannot be confused. The clock is read on each such call, so a credential's lifetime
  // counts from the request.
  return fixed_.empty() ? iceBody(servers_, secret_, clock_()) : fixed_;
}

// Tells that a server has credentials without giving the user or password.
std::string describeIceServers(const std::vector<IceServer>& servers) {
  if (servers.empty()) return "none";
  std::string out;
  for (const IceServer& server : servers) {
    if (!out.empty()) out += ", ";
    out += server.url;
    if (server.timeLimited) {
      out += " (with time-limited credentials)";
    } else if (!server.username.empty()) {
      out += " (with user and password)";
    }
  }
  return out;
}

} // namespace belvane
