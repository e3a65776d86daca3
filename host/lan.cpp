/*
 * Turns the enumerated network interfaces into URLs and writes those as a JSON body. lanURLs
 * filters interfaces first, then their addresses, and keeps the given order; a failed enumeration
 * yields an empty list, which lanBody still writes as a valid object.
 */
#include "host/lan.hpp"

#include "host/json_text.hpp"

#include <algorithm>

namespace belvane {

namespace {

// The four IPv4 bytes of ip, also from the IPv4-mapped IPv6 form.
std::optional<std::vector<std::uint8_t>> ipv4Of(const std::vector<std::uint8_t>& ip) {
  if (ip.size() == 4) return ip;
  if (ip.size() != 16) return std::nullopt;
  const bool mapped = std::all_of(ip.begin(), ip.begin() + 10, [](auto b) { return b == 0; }) &&
                      ip[10] == 0xFF && ip[11] == 0xFF;
  if (!mapped) return std::nullopt;
  return std::vector<std::uint8_t>(ip.begin() + 12, ip.end());
}

} // namespace

std::vector<std::string> lanURLs(const std::optional<std::vector<NetInterface>>& interfaces,
                                 std::string_view port) {
  std::vector<std::string> urls;
  if (!interfaces) return urls;
  for (const NetInterface& iface : *interfaces) {
    if (!iface.up || iface.loopback || !iface.addresses) continue;
    for (const InterfaceAddress& address : *iface.addresses) {
      if (!address.isNetwork) continue;
      const auto v4 = ipv4Of(address.ip);
      // Drops other IPv6 addresses, and 127.x.x.x even on an interface not flagged as loopback.
      if (!v4 || (*v4)[0] == 127) continue;
      std::string url = "http://";
      for (std::size_t k = 0; k < 4; ++k) {
        if (k > 0) url += '.';
        url += std::to_string((*v4)[k]);
      }
      url += ':';
      url += port;
      urls.push_back(std::move(url));
    }
  }
  return urls;
}

std::string lanBody(const std::vector<std::string>& urls) {
  std::string out = R"({"urls":[)";
  for (std::size_t i = 0; i < urls.size(); ++i) {
    if (i > 0) out += ',';
    appendJsonString(out, urls[i]);
  }
  out += "]}\n";
  return out;
}

} // namespace belvane
