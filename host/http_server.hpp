// The HTTP server of the host: Boost.Beast over one Asio I/O context run on a few threads. Each
// accepted connection is a Session on its own strand that reads a request, asks the Router for
// the reply and writes it, keeping the connection alive while the client wants. No thread is
// made per request or per connection.
// The server answers strangers, so connections are bounded (limits.hpp): a request's header and
// body must arrive within their time limits, a kept-alive connection idle too long is closed, and
// one address may hold only so many connections at once (more are closed as they come), as may
// all addresses together, below the open-file limit.
#pragma once

#include "host/limits.hpp"
#include "host/router.hpp"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace belvane {

class HttpServer {
public:
  static constexpr std::size_t kHeaderLimit = 32 * 1024; // bytes of request line and headers
  static constexpr std::size_t kBodyLimit = 64 * 1024;   // bytes of a request body

  explicit HttpServer(unsigned threads, ConnectionLimits limits = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and listens; throws std::runtime_error with the system's text on failure. Returns the
  // port bound, which the system picks when `port` is 0.
  unsigned short listen(const std::string& address, unsigned short port);

  // Serves every request through `router` until the listener fails; returns the failure's text.
  std::string serve(const Router& router);

private:
  struct State;
  std::unique_ptr<State> state_;
};

// Raises the process's own open-file limit as far as it may (each connection holds one);
// returns the limit now in force.
std::size_t raiseOpenFileLimit();

} // namespace belvane
