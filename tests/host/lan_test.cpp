// The LAN list from given interface tables, and its route.
#include "host/lan.hpp"
#include "host/router.hpp"
#include "test_pack.hpp"

#include <gtest/gtest.h>

namespace belvane {
namespace {

// Turns interface tables into the URLs under which other machines on the network can reach the
// host. The small builders make addresses and interfaces, lanURLs filters them and adds the port,
// and lanBody wraps the result as JSON. The router takes its interface list from a function, so
// the route is tested with fixed tables, and only the last test asks the real system.
InterfaceAddress v4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  // The true marks an address that came with a mask; the row that passes false gets no URL.
  return {{a, b, c, d}, true};
}
InterfaceAddress mapped(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, a, b, c, d}, true};
}
InterfaceAddress v6() {
  return {{0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, true};
}
NetInterface iface(bool up, bool loopback, std::vector<InterfaceAddress> addresses) {
  // The address list is present here, even if empty; the "unreadable addresses" row builds its
  // NetInterface directly to leave it out.
  return {"if", up, loopback, std::move(addresses)};
}

TEST(Lan, UrlsFromInterfaces) {
  using List = std::optional<std::vector<NetInterface>>;
  using Urls = std::vector<std::string>;
  const struct {
    const char* what;
    List interfaces;
    Urls urls;
  } cases[] = {
      {"enumeration failed", std::nullopt, {}},
      {"no interfaces", List{std::vector<NetInterface>{}}, {}},
      {"loopback only", List{{iface(true, true, {v4(127, 0, 0, 1)})}}, {}},
      {"IPv6 only", List{{iface(true, false, {v6()})}}, {}},
      {"down interface skipped whole",
       List{{iface(false, false, {v4(192, 168, 1, 20)}), iface(true, false, {v4(10, 0, 0, 2)})}},
       {"http://10.0.0.2:7847"}},
      {"loopback address on an ordinary interface",
       List{{iface(true, false, {v4(127, 0, 1, 1), v4(172, 16, 0, 9)})}},
       {"http://172.16.0.9:7847"}},
      {"link-local and private listed, in order",
       List{{iface(true, false, {v4(192, 168, 1, 20), v6(), v4(169, 254, 3, 4)}),
             iface(true, false, {v4(192, 168, 1, 20)})}},
       {"http://192.168.1.20:7847", "http://169.254.3.4:7847", "http://192.168.1.20:7847"}},
      {"IPv4-mapped address",
       List{{iface(true, false, {mapped(192, 0, 2, 7)})}},
       {"http://192.0.2.7:7847"}},
      {"bare IP without mask", List{{iface(true, false, {{{10, 1, 1, 1}, false}})}}, {}},
      {"unreadable addresses",
       List{{NetInterface{"bad", true, false, std::nullopt}, iface(true, false, {v4(1, 2, 3, 4)})}},
       {"http://1.2.3.4:7847"}},
  };
  for (const auto& c : cases) EXPECT_EQ(lanURLs(c.interfaces, "7847"), c.urls) << c.what;
}

TEST(Lan, BodyAndRoute) {
  EXPECT_EQ(lanBody({}), "{\"urls\":[]}\n");
  EXPECT_EQ(lanBody({"http://192.168.1.20:7847", "http://10.0.0.2:7847"}),
            "{\"urls\":[\"http://192.168.1.20:7847\",\"http://10.0.0.2:7847\"]}\n");

  const std::string pack = test::makePack({{"index.html", "page"}});
  const WebRoot root = WebRoot::mount(pack);
  Hub hub;
  const Router router(root, hub, "7847", [] {
    return std::optional<std::vector<NetInterface>>{{iface(true, false, {v4(192, 168, 1, 20)})}};
  });
  // Neither the method, the query nor the last field changes this route's answer.
  for (const char* method : {"GET", "POST", "DELETE"}) {
    const HttpReply reply = router.handle({method, "/api/lan?x=1", "", false, "ignored"});
    EXPECT_EQ(reply.status, 200u);
    EXPECT_EQ(reply.header("Content-Type"), "application/json");
    EXPECT_EQ(reply.body, "{\"urls\":[\"http://192.168.1.20:7847\"]}\n");
  }
  // A failed enumeration still gives a well-formed body with an empty list.
  const Router failing(root, hub, "7847", [] { return std::nullopt; });
  EXPECT_EQ(failing.handle({"GET", "/api/lan", "", false, ""}).body, "{\"urls\":[]}\n");
}

TEST(Lan, SystemListDoesNotFail) {
  // Whatever this machine has, the list is well formed and holds no loopback address.
  for (const std::string& url : lanURLs(listInterfaces(), "7847")) {
    // rfind from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(url.rfind("http://", 0), 0u);
    EXPECT_EQ(url.find("http://127."), std::string::npos);
  }
}

} // namespace
} // namespace belvane
