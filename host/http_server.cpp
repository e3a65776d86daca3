#include "host/http_server.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace belvane {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

using Response = http::response<http::span_body<const char>>;

// One connection: read a request, route it, write the reply, repeat while kept alive.
class Session : public std::enable_shared_from_this<Session> {
public:
  Session(tcp::socket&& socket, const Router& router)
      : stream_(std::move(socket)), router_(router) {}

  void start() {
    net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read(); });
  }

private:
  void read() {
    parser_.emplace();
    parser_->header_limit(HttpServer::kHeaderLimit);
    parser_->body_limit(HttpServer::kBodyLimit);
    http::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
  }

  void onRead(beast::error_code ec) {
    if (ec == http::error::end_of_stream) return close();
    if (ec) {
      // A request the parser refuses gets one answer before the connection closes.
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
    http::async_write(stream_, response_,
                      [self = shared_from_this()](beast::error_code ec, std::size_t) {
                        if (ec) return; // the client went away; nothing to tell it
                        if (!self->keepAlive_) return self->close();
                        self->read();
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
  explicit State(unsigned n)
      : threads(n), acceptor(net::make_strand(ioc)), retry(acceptor.get_executor()) {}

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
      beast::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      std::make_shared<Session>(std::move(socket), *router)->start();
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
  net::io_context ioc;
  tcp::acceptor acceptor;
  net::steady_timer retry;
  std::mutex mu; // guards failure
  std::string failure;
};

HttpServer::HttpServer(unsigned threads)
    : state_(std::make_unique<State>(threads < 1 ? 1 : threads)) {}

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
