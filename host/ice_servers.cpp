#include "host/ice_servers.hpp"

#include "host/json_text.hpp"
#include "host/settings.hpp"

#include <algorithm>
#include <cctype>

namespace belvane {

namespace {

constexpr std::string_view kForm =
    "each server is stun:HOST[:PORT] or turn:USER:PASSWORD@HOST[:PORT][?transport=udp|tcp] "
    "(or stuns:, turns:), separated by commas, or the word none";

bool isAlnum(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// A DNS name or dotted IPv4 address: labels of letters, digits and inner hyphens.
bool isHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  std::size_t start = 0;
  for (;;) {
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
  if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
  const std::string_view inside = host.substr(1, host.size() - 2);
  return inside.find(':') != std::string_view::npos &&
         std::all_of(inside.begin(), inside.end(), [](char c) {
           return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.';
         });
}

bool isPort(std::string_view text) {
  if (text.empty() || text.size() > 5) return false;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  const int value = std::stoi(std::string(text));
  return value >= 1 && value <= 65535;
}

bool hasControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

std::string_view trimSpace(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// One entry; `fail` throws with the reason. The entry's own text is never put in the reason.
template <typename Fail>
IceServer parseEntry(std::string_view entry, const Fail& fail) {
  const std::size_t colon = entry.find(':');
  if (colon == std::string_view::npos) fail("it has no scheme (stun:, stuns:, turn: or turns:)");
  std::string scheme(entry.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const bool turn = scheme == "turn" || scheme == "turns";
  if (!turn && scheme != "stun" && scheme != "stuns") {
    fail("its scheme is not stun:, stuns:, turn: or turns:");
  }
  std::string_view rest = entry.substr(colon + 1);
  if (rest.starts_with("//")) fail("write it without \"//\" after the scheme");

  IceServer server;
  const std::size_t at = rest.rfind('@');
  if (turn) {
    if (at == std::string_view::npos) fail("a TURN server needs USER:PASSWORD@ before its host");
    const std::string_view credentials = rest.substr(0, at);
    const std::size_t split = credentials.find(':');
    if (split == std::string_view::npos || split == 0 || split + 1 == credentials.size()) {
      fail("a TURN server needs a user and a password, as USER:PASSWORD@");
    }
    server.username = std::string(credentials.substr(0, split));
    server.credential = std::string(credentials.substr(split + 1));
    if (hasControl(credentials)) fail("its user or password holds a control character");
    rest = rest.substr(at + 1);
  } else if (at != std::string_view::npos) {
    fail("a STUN server takes no user or password");
  }

  std::string_view query;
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

  server.url = scheme + ":" + std::string(rest) + std::string(query);
  return server;
}

} // namespace

std::vector<IceServer> parseIceServers(std::string_view text, std::string_view source) {
  const std::string where = "bad ICE servers from " + std::string(source) + ": ";
  if (trimSpace(text) == "none") return {};
  if (trimSpace(text).empty())
    throw SettingsError(where + "the list is empty; " + std::string(kForm));
  std::vector<IceServer> servers;
  std::size_t start = 0;
  for (int number = 1;; ++number) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view entry = trimSpace(text.substr(start, comma - start));
    const auto fail = [&](std::string_view reason) {
      throw SettingsError(where + "server " + std::to_string(number) + ": " + std::string(reason) +
                          "; " + std::string(kForm));
    };
    if (entry.empty()) fail("it is empty");
    servers.push_back(parseEntry(entry, fail));
    if (comma == text.size()) return servers;
    start = comma + 1;
  }
}

std::string iceBody(const std::optional<std::vector<IceServer>>& servers) {
  if (!servers) return "{\"iceServers\":null}\n";
  std::string out = "{\"iceServers\":[";
  for (std::size_t i = 0; i < servers->size(); ++i) {
    const IceServer& server = (*servers)[i];
    if (i > 0) out += ',';
    out += "{\"urls\":";
    appendJsonString(out, server.url);
    if (!server.username.empty()) {
      out += ",\"username\":";
      appendJsonString(out, server.username);
      out += ",\"credential\":";
      appendJsonString(out, server.credential);
    }
    out += '}';
  }
  out += "]}\n";
  return out;
}

std::string describeIceServers(const std::vector<IceServer>& servers) {
  if (servers.empty()) return "none";
  std::string out;
  for (const IceServer& server : servers) {
    if (!out.empty()) out += ", ";
    out += server.url;
    if (!server.username.empty()) out += " (with user and password)";
  }
  return out;
}

} // namespace belvane
