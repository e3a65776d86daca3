// The LAN address list behind "/api/lan": the URLs under which other machines of the local
// network reach this host. lanURLs is pure; listInterfaces asks the system (lan_interfaces.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace belvane {

struct InterfaceAddress {
  std::vector<std::uint8_t> ip; // 4 bytes, or 16 for IPv6
  bool isNetwork = true;        // an address with a mask (not a bare IP)
};

struct NetInterface {
  std::string name;
  bool up = false;
  bool loopback = false;
  std::optional<std::vector<InterfaceAddress>> addresses; // nullopt: they could not be read
};

// nullopt when the enumeration fails; interfaces and addresses in the system's order.
std::optional<std::vector<NetInterface>> listInterfaces();

// "http://" + each non-loopback IPv4 address of each up, non-loopback interface + ":" + port.
std::vector<std::string> lanURLs(const std::optional<std::vector<NetInterface>>& interfaces,
                                 std::string_view port);

// {"urls":[...]} and a newline.
std::string lanBody(const std::vector<std::string>& urls);

} // namespace belvane
