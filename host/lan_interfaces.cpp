// The system side of the LAN list: interface enumeration, which differs by platform.
#include "host/lan.hpp"

#include <algorithm>

#ifdef _WIN32

// winsock2.h must come before any header that pulls in windows.h.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
// clang-format on

namespace belvane {

std::optional<std::vector<NetInterface>> listInterfaces() {
  ULONG size = 16 * 1024;
  std::vector<unsigned char> buffer;
  // Starts as an overflow so that the loop runs at least once.
  ULONG result = ERROR_BUFFER_OVERFLOW;
  // When the buffer is too small, the call stores the size it needs in size and the next turn
  // grows the buffer to that. The needed size can change between calls, hence more than one retry,
  // with a limit so the loop ends.
  for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
    buffer.resize(size);
    result =
        GetAdaptersAddresses(AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST, nullptr,
                             reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  if (result != NO_ERROR) return std::nullopt;
  std::vector<NetInterface> list;
  // The adapters form a linked list inside buffer, so buffer must not be resized or released
  // during the walk; names and address bytes are copied out.
  for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter;
       adapter = adapter->Next) {
    NetInterface iface;
    iface.name = adapter->AdapterName;
    iface.up = adapter->OperStatus == IfOperStatusUp;
    iface.loopback = adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK;
    // Marks the addresses as read, so an adapter without any has an empty list instead of nullopt.
    iface.addresses.emplace();
    for (auto* unicast = adapter->FirstUnicastAddress; unicast; unicast = unicast->Next) {
      const sockaddr* sa = unicast->Address.lpSockaddr;
      InterfaceAddress address;
      if (sa->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&in->sin_addr);
        address.ip.assign(bytes, bytes + 4);
      } else if (sa->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&in6->sin6_addr);
        address.ip.assign(bytes, bytes + 16);
      } else {
        continue;
      }
      iface.addresses->push_back(std::move(address));
    }
    list.push_back(std::move(iface));
  }
  return list;
}

} // namespace belvane

#else

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace belvane {

std::optional<std::vector<NetInterface>> listInterfaces() {
  ifaddrs* head = nullptr;
  if (getifaddrs(&head) != 0) return std::nullopt;
  std::vector<NetInterface> list;
  // getifaddrs gives one entry per (interface, address); group them by interface, keeping the
  // order in which interfaces and addresses first appear.
  for (const ifaddrs* entry = head; entry; entry = entry->ifa_next) {
    if (!entry->ifa_name) continue;
    // A linear search by name keeps first-seen order, which a sorted map would lose.
    auto iface = std::find_if(list.begin(), list.end(), [&](const NetInterface& known) {
      return known.name == entry->ifa_name;
    });
    if (iface == list.end()) {
      NetInterface added;
      added.name = entry->ifa_name;
      added.up = (entry->ifa_flags & IFF_UP) != 0;
      added.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
      added.addresses.emplace();
      list.push_back(std::move(added));
      // push_back may have moved the list's storage, so the old iterator cannot be reused.
      iface = list.end() - 1;
    }
    const sockaddr* sa = entry->ifa_addr;
    // An entry may have no address. Its interface has been added by now, so it is still listed,
    // perhaps with no addresses.
    if (!sa) continue;
    InterfaceAddress address;
    // lanURLs skips addresses for which this is false.
    address.isNetwork = entry->ifa_netmask != nullptr;
    if (sa->sa_family == AF_INET) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(
          &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr);
      address.ip.assign(bytes, bytes + 4);
    } else if (sa->sa_family == AF_INET6) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(
          &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr);
      address.ip.assign(bytes, bytes + 16);
    } else {
      continue; // link-layer entries carry no IP
    }
    iface->addresses->push_back(std::move(address));
  }
  // The system's list can go now because names and address bytes were copied; no path leaves the
  // loop early, so this is reached whenever getifaddrs succeeded.
  freeifaddrs(head);
  return list;
}

} // namespace belvane

#endif
