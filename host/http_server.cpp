#include "host/http_server.hpp"

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>
#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace belvane {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

using Response = http::response<http::span_body<const char>>;

// Open connections, by address and in all; a connection over either cap is not served.
class ConnectionCounter {
public:
  ConnectionCounter(std::size_t perAddress, std::size_t total)
      : perAddress_(perAddress), total_(total) {}

  bool admit(const std::string& address) {
    const std::lock_guard lock(mu_);
    std::size_t& mine = byAddress_[address];
    if (mine >= perAddress_ || open_ >= total_) {
      if (mine == 0) byAddress_.erase(address);
      return false;
    }
    mine += 1;
    open_ += 1;
    return true;
  }

  void release(const std::string& address) {
    const std::lock_guard lock(mu_);
    const auto found = byAddress_.find(address);
    if (found == byAddress_.end()) return;
    if (--found->second == 0) byAddress_.erase(found);
    open_ -= 1;
  }

private:
  std::size_t perAddress_;
  std::size_t total_;
  std::mutex mu_; // guards what follows
  std::unordered_map<std::string, std::size_t> byAddress_;
  std::size_t open_ = 0;
};

// One connection: read a request, route it, write the reply, repeat while kept alive. Each wait
// has its time limit: the header from the connection's start or from its first byte, the body
// after the header, the next request's first byte while idle, and the reply's writing.
class Session : public std::enable_shared_from_this<Session> {
public:
  Session(tcp::socket&& socket, const Router& router, const ConnectionLimits& limits,
          ConnectionCounter& counter, std::string address)
      : stream_(std::move(socket)), router_(router), limits_(limits), counter_(counter),
        address_(std::move(address)) {}
  ~Session() { counter_.release(address_); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void start() {
    net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->readHeader(); });
  }

private:
  void newParser() {
    parser_.emplace();
    parser_->header_limit(HttpServer::kHeaderLimit);
    parser_->body_limit(HttpServer::kBodyLimit);
  }

  // Between requests: wait for the next one's first byte (a pipelined one may be here already).
  void awaitNext() {
    if (buffer_.size() > 0) return readHeader();
    stream_.expires_after(limits_.idle);
    stream_.async_read_some(buffer_.prepare(1024),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              if (ec) return self->close();
                              self->buffer_.commit(n);
                              self->readHeader();
                            });
  }

  void readHeader() {
    newParser();
    stream_.expires_after(limits_.header);
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec) return self->onRead(ec);
                              self->readBody();
                            });
  }

  void readBody() {
    if (parser_->is_done()) return onRead({});
    stream_.expires_after(limits_.body);
    http::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
  }

  void onRead(beast::error_code ec) {
    if (ec == http::error::end_of_stream) return close();
    if (ec) {
      // A request the parser refuses gets one answer before the connection closes; a time
      // limit or a broken connection just ends it.
      if (ec.category() != http::make_error_code(http::error::end_of_stream).category()) {
        return close();
      }
      HttpReply reply;
      if (ec == http::error::body_limit) {
        setPlainError(reply, 413, "413 Request Entity Too Large");
      } else if (ec == http::error::header_limit) {
        setPlainError(reply, 431, "431 Request Header Fields Too Large");
      } else if (ec == http::error::partial_message) {
        return close();
      } else {
        setPlainError(reply, 400, "400 Bad Request");
      }
      return send(std::move(reply), 11, false);
    }

    auto& message = parser_->get();
    HttpRequest request;
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    if (const auto range = message.find(http::field::range); range != message.end()) {
      request.range = std::string(range->value());
    }
    request.hasIfRange = message.find(http::field::if_range) != message.end();
    if (const auto coding = message.find(http::field::accept_encoding); coding != message.end()) {
      request.acceptEncoding = std::string(coding->value());
      request.hasAcceptEncoding = true;
    }
    if (const auto auth = message.find(http::field::authorization); auth != message.end()) {
      request.authorization = std::string(auth->value());
    }
    request.remoteAddress = address_;
    request.body = std::move(message.body());
    send(router_.handle(request), message.version(), message.keep_alive());
  }

  void send(HttpReply&& reply, unsigned version, bool keepAlive) {
    reply_ = std::move(reply);
    response_ = {};
    response_.version(version);
    response_.result(reply_.status);
    for (const auto& [name, value] : reply_.headers) response_.set(name, value);
    const std::string_view content = reply_.content();
    response_.body() = {content.data(), reply_.headOnly ? 0 : content.size()};
    response_.content_length(content.size());
    response_.keep_alive(keepAlive);
    keepAlive_ = keepAlive;
    stream_.expires_after(limits_.write);
    http::async_write(stream_, response_,
                      [self = shared_from_this()](beast::error_code ec, std::size_t) {
                        if (ec) return; // the client went away; nothing to tell it
                        if (!self->keepAlive_) return self->close();
                        self->awaitNext();
                      });
  }

  void close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  const Router& router_;
  const ConnectionLimits& limits_;
  ConnectionCounter& counter_;
  std::string address_;
  HttpReply reply_; // owns what response_ points at
  Response response_;
  bool keepAlive_ = false;
};

bool transientAcceptError(const beast::error_code& ec) {
  return ec == net::error::no_descriptors || ec == net::error::no_buffer_space ||
         ec == net::error::no_memory || ec == net::error::connection_aborted ||
         ec == net::error::connection_reset || ec == net::error::try_again ||
         ec == net::error::interrupted;
}

} // namespace

struct HttpServer::State {
  State(unsigned n, const ConnectionLimits& connectionLimits)
      : threads(n), limits(connectionLimits),
        counter(limits.perAddress, limits.total > 0 ? limits.total : defaultTotal()),
        acceptor(net::make_strand(ioc)), retry(acceptor.get_executor()) {}

  // Room for every connection the open-file limit allows, less a few for the rest of the host.
  static std::size_t defaultTotal() {
    const std::size_t files = raiseOpenFileLimit();
    return files > 128 ? files - 64 : 64;
  }

  void accept() {
    acceptor.async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
      if (ec == net::error::operation_aborted) return;
      if (ec) {
        if (!transientAcceptError(ec)) return fail("accept: " + ec.message());
        // Out of descriptors or similar: try again shortly instead of giving up.
        retry.expires_after(std::chrono::milliseconds(50));
        retry.async_wait([this](beast::error_code) { accept(); });
        return;
      }
      beast::error_code ec2;
      const tcp::endpoint peer = socket.remote_endpoint(ec2);
      const std::string address = ec2 ? std::string() : peer.address().to_string();
      if (ec2 || !counter.admit(address)) {
        // Over a cap (or gone already): closed unserved, which costs the host nothing more.
        socket.close(ec2);
        return accept();
      }
      socket.set_option(tcp::no_delay(true), ec2);
      std::make_shared<Session>(std::move(socket), *router, limits, counter, address)->start();
      accept();
    });
  }

  void fail(std::string text) {
    {
      const std::lock_guard lock(mu);
      if (failure.empty()) failure = std::move(text);
    }
    ioc.stop();
  }

  const Router* router = nullptr; // set by serve, before the first accept
  unsigned threads;
  // The sessions that the I/O context still holds when it goes refer to these two.
  ConnectionLimits limits;
  ConnectionCounter counter;
  net::io_context ioc;
  tcp::acceptor acceptor;
  net::steady_timer retry;
  std::mutex mu; // guards failure
  std::string failure;
};

HttpServer::HttpServer(unsigned threads, ConnectionLimits limits)
    : state_(std::make_unique<State>(threads < 1 ? 1 : threads, limits)) {}

HttpServer::~HttpServer() = default;

unsigned short HttpServer::listen(const std::string& address, unsigned short port) {
  const std::string where = "listen tcp " + address + ":" + std::to_string(port) + ": ";
  beast::error_code ec;
  const auto ip = net::ip::make_address(address, ec);
  if (ec) throw std::runtime_error(where + ec.message());
  const tcp::endpoint endpoint(ip, port);
  auto& acceptor = state_->acceptor;
  if (acceptor.open(endpoint.protocol(), ec); ec)
    throw std::runtime_error(where + "socket: " + ec.message());
#ifndef _WIN32
  // Lets a restarted host bind while old connections linger; on Windows the same option would
  // let a second copy share the port, so it stays off there.
  acceptor.set_option(net::socket_base::reuse_address(true), ec);
#endif
  if (acceptor.bind(endpoint, ec); ec) throw std::runtime_error(where + "bind: " + ec.message());
  if (acceptor.listen(net::socket_base::max_listen_connections, ec); ec) {
    throw std::runtime_error(where + "listen: " + ec.message());
  }
  const tcp::endpoint bound = acceptor.local_endpoint(ec);
  if (ec) throw std::runtime_error(where + "socket: " + ec.message());
  return bound.port();
}

std::string HttpServer::serve(const Router& router) {
  State& state = *state_;
  state.router = &router;
  net::post(state.acceptor.get_executor(), [&state] { state.accept(); });
  const auto run = [&state] {
    try {
      state.ioc.run();
    } catch (const std::exception& e) {
      state.fail(e.what());
    }
  };
  std::vector<std::thread> workers;
  for (unsigned i = 1; i < state.threads; ++i) workers.emplace_back(run);
  run();
  for (auto& worker : workers) worker.join();
  const std::lock_guard lock(state.mu);
  return state.failure.empty() ? std::string("server stopped") : state.failure;
}

} // namespace belvane

namespace belvane {

std::size_t raiseOpenFileLimit() {
#ifdef _WIN32
  return 8192; // sockets are not counted against a per-process file limit there
#else
  constexpr rlim_t kWanted = 65536;
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  const rlim_t target =
      limit.rlim_max == RLIM_INFINITY ? kWanted : std::min(limit.rlim_max, kWanted);
  if (limit.rlim_cur < target) {
    rlimit raised = limit;
    raised.rlim_cur = target;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return static_cast<std::size_t>(limit.rlim_cur);
#endif
}

} // namespace belvane
