// The request router of the host: paths that are not in clean form are redirected first, then
// "/api/rtc" goes to the hub, "/api/lan" to the LAN list, "/api/ice" to the ICE servers of the
// host's setting and every other path to the static site.
// Every method reaches every route. Socket-free: the HTTP server hands it parsed requests.
#pragma once

#include "host/http_message.hpp"
#include "host/hub.hpp"
#include "host/ice_servers.hpp"
#include "host/lan.hpp"
#include "host/static_site.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace belvane {

using InterfaceSource = std::function<std::optional<std::vector<NetInterface>>()>;

// The hub's handler: GET polls (the peer's secret in an "Authorization: Bearer" header), POST
// operations, any other method 405. Errors go out as plain error replies, a 429 with
// Retry-After; every reply carries Cache-Control: no-store.
HttpReply rtc(Hub& hub, const HttpRequest& request, std::string_view rawQuery);

class Router {
public:
  Router(const WebRoot& root, Hub& hub, std::string port,
         InterfaceSource interfaces = listInterfaces, IceAnswer ice = {});

  HttpReply handle(const HttpRequest& request) const;

private:
  StaticSite site_;
  Hub& hub_;
  std::string port_;
  InterfaceSource interfaces_;
  IceAnswer ice_;
};

} // namespace belvane
