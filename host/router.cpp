/*
 * Turns a parsed request into a reply by matching its path against the API routes, with the static
 * site as the fallback. The target is split and its path cleaned before any route is compared, so
 * the routes can test exact strings. Hub answers pass through rtc, which maps their status and
 * body onto an HTTP reply. The router itself changes no state of its own while handling a request.
 */
#include "host/router.hpp"

#include "host/url_path.hpp"

namespace belvane {

namespace {

constexpr std::string_view kRtcPath = "/api/rtc";
constexpr std::string_view kLanPath = "/api/lan";
constexpr std::string_view kIcePath = "/api/ice";

HttpReply cleanPathRedirect(const std::string& path, std::string_view rawQuery,
                            std::string_view method) {
  HttpReply reply;
  reply.status = 301;
  // The path is escaped again for the header, while the query is still in the form the client sent
  // and is appended untouched.
  std::string location = escapePath(path);
  if (!rawQuery.empty()) {
    location += '?';
    location += rawQuery;
  }
  // Other methods get only the status and the Location header.
  if (method == "GET" || method == "HEAD") {
    reply.setHeader("Content-Type", "text/html; charset=utf-8");
    std::string href;
    for (const char c : location) {
      // The link sits in a quoted HTML attribute, so the ampersand in "/a?x=1&y=2" becomes an
      // entity there, while Location keeps it plain.
      if (c == '&') {
        href += "&amp;";
      } else if (c == '"') {
        href += "&#34;";
      } else {
        href += c;
      }
    }
    reply.body = "<a href=\"" + href + "\">Moved Permanently</a>.\n\n";
  }
  reply.setHeader("Location", location);
  return reply;
}

} // namespace

HttpReply rtc(Hub& hub, const HttpRequest& request, std::string_view rawQuery) {
  HttpReply reply;
  reply.setHeader("Cache-Control", "no-store");
  reply.setHeader("Content-Type", "application/json");
  HubReply answer;
  if (request.method == "GET") {
    auto query = parseQuery(rawQuery);
    constexpr std::string_view kBearer = "Bearer ";
    std::string secret;
    // The match is case-sensitive; with any other scheme the secret stays empty and the hub
    // decides what that means.
    if (request.authorization.starts_with(kBearer))
      secret = request.authorization.substr(kBearer.size());
    PollRequest poll{std::move(query["room"]),     std::move(query["peer"]),
                     std::move(query["name"]),     std::move(query["since"]),
                     std::move(query["busSince"]), std::move(secret),
                     request.remoteAddress};
    answer = hub.poll(poll);
  } else if (request.method == "POST") {
    answer = hub.post(request.body, request.remoteAddress);
  } else {
    answer = {405, R"({"error":"method not allowed"})"};
  }
  if (answer.status == 200) {
    reply.body = std::move(answer.body);
  } else {
    setPlainError(reply, answer.status, answer.body);
    if (answer.retryAfter > 0) reply.setHeader("Retry-After", std::to_string(answer.retryAfter));
  }
  return reply;
}

// The site keeps a reference to root and the router one to hub, so both must outlive the router.
Router::Router(const WebRoot& root, Hub& hub, std::string port, InterfaceSource interfaces,
               IceAnswer ice)
    : site_(root), hub_(hub), port_(std::move(port)), interfaces_(std::move(interfaces)),
      ice_(std::move(ice)) {}

HttpReply Router::handle(const HttpRequest& request) const {
  HttpReply reply;
  const auto target = splitTarget(request.target);
  if (!target) {
    setPlainError(reply, 400, "400 Bad Request");
  } else if (const std::string clean = cleanPath(target->path); clean != target->path) {
    reply = cleanPathRedirect(clean, target->rawQuery, request.method);
  } else if (clean == kRtcPath) {
    reply = rtc(hub_, request, target->rawQuery);
  } else if (clean == kLanPath) {
    reply.setHeader("Content-Type", "application/json");
    reply.body = lanBody(lanURLs(interfaces_(), port_));
  } else if (clean == kIcePath) {
    // It may hold a TURN password: no cache keeps it.
    reply.setHeader("Cache-Control", "no-store");
    reply.setHeader("Content-Type", "application/json");
    reply.body = ice_.body();
  } else {
    reply = site_.serve(request, clean, target->rawQuery);
  }
  // Set last, because several branches above replace the whole reply and would drop an earlier
  // value.
  reply.headOnly = request.method == "HEAD";
  return reply;
}

} // namespace belvane
