// Running a real host program for the black-box tests: a temporary folder for PATH and marker
// files, the program started with its standard error captured, and a keep-alive HTTP client.
// The program is a command line, so the same tests drive the Linux host and the Windows host
// under Wine.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <poll.h>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace belvane::test {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace fs = std::filesystem;
using tcp = net::ip::tcp;
using Response = http::response<http::string_body>;

// A temporary folder, removed at the end.
struct TempDir {
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "belvane-host-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  // A process the test started (a stand-in browser opener) may still be writing here when the
  // test ends: removing then fails with "Directory not empty", so try again for a while.
  ~TempDir() {
    std::error_code error;
    for (int attempt = 0; attempt < 50 && fs::exists(path, error); ++attempt) {
      fs::remove_all(path, error);
      if (error) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  fs::path path;
};

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Writes an executable shell script.
inline void writeScript(const fs::path& path, const std::string& text) {
  {
    std::ofstream out(path);
    out << text;
  }
  fs::permissions(path, fs::perms::owner_all);
}

// How to start one kind of host: the command line and the environment besides PATH.
struct HostCommand {
  std::vector<std::string> argv;
  std::vector<std::string> env;
  std::chrono::milliseconds startTimeout{10'000}; // until the start-up line
};

// One running copy of a host with its standard error captured. PATH is pathDir alone, so the
// only browser opener it can find is one that a test put there.
class HostProcess {
public:
  HostProcess(const HostCommand& command, const fs::path& pathDir)
      : timeout_(command.startTimeout) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<std::string> env = {"PATH=" + pathDir.string(), "HOME=/nonexistent"};
    env.insert(env.end(), command.env.begin(), command.env.end());
    std::vector<char*> envp;
    for (auto& item : env) envp.push_back(item.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = command.argv;
    std::vector<char*> argv;
    for (auto& item : args) argv.push_back(item.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    errFd_ = pipeFds[0];
    if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
  }
  ~HostProcess() {
    stop();
    close(errFd_);
  }
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  // Reads standard error until a full line holding `part` arrives (any line when empty) and
  // returns it; empty when the time is up or the stream ends first.
  std::string readLine(const std::string& part = "") { return readLine(part, timeout_); }
  std::string readLine(const std::string& part, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      for (auto nl = err_.find('\n', scanned_); nl != std::string::npos;
           nl = err_.find('\n', scanned_)) {
        std::string line = err_.substr(scanned_, nl - scanned_);
        scanned_ = nl + 1;
        if (line.find(part) != std::string::npos) return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !readSome(static_cast<int>(left.count()))) return {};
    }
  }
  // Everything written to standard error until the stream ends or the time is up. (Under Wine,
  // processes that the program's Wine session started may hold the stream open.)
  std::string readAll() { return readAll(timeout_); }
  std::string readAll(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !readSome(static_cast<int>(left.count()))) return err_;
    }
  }
  // Exit status once the process ends by itself; -1 when it is still running after the wait.
  int waitExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (std::chrono::steady_clock::now() >= deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  pid_t pid() const { return pid_; }

private:
  bool readSome(int timeoutMs) {
    pollfd fd{errFd_, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(errFd_, buffer, sizeof buffer);
    if (n <= 0) return false;
    err_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  std::chrono::milliseconds timeout_;
  pid_t pid_ = -1;
  int errFd_ = -1;
  std::string err_;
  std::size_t scanned_ = 0; // err_ up to here has been handed out by readLine
};

// The port the program listens on when it is given none.
inline constexpr unsigned short kDefaultPort = 7847;

// True while something listens on 127.0.0.1:port (such as a game that ./run serves).
inline bool portIsTaken(unsigned short port) {
  net::io_context ioc;
  tcp::socket socket(ioc);
  beast::error_code ec;
  socket.connect({net::ip::make_address("127.0.0.1"), port}, ec);
  return !ec.failed();
}

// A port that nothing listens on right now.
inline unsigned short freePort() {
  net::io_context ioc;
  tcp::acceptor acceptor(ioc, {net::ip::make_address("0.0.0.0"), 0});
  return acceptor.local_endpoint().port();
}

// The port named by a start-up line "... Belvane http://127.0.0.1:P/", 0 when it is not one.
inline unsigned short portOfStartLine(const std::string& line) {
  std::smatch match;
  if (!std::regex_search(line, match, std::regex(R"( Belvane http://127\.0\.0\.1:(\d+)/\r?$)"))) {
    return 0;
  }
  return static_cast<unsigned short>(std::stoul(match[1]));
}

// The command line with "--port 0": the program listens on a port the system picks, so tests
// run beside each other and beside a game on the default port.
inline HostCommand onAnyPort(HostCommand command) {
  command.argv.insert(command.argv.end(), {"--port", "0"});
  return command;
}

// A host that has logged its start-up line, that line and the port it names.
struct StartedHost {
  std::unique_ptr<HostProcess> process;
  std::string line;
  unsigned short port = 0;
  std::string log; // standard error of a host that did not start
};

// Starts a host and waits for its start-up line; one that ends or stays silent instead is
// stopped and its standard error kept.
inline StartedHost startHost(const HostCommand& command, const fs::path& pathDir) {
  StartedHost started{std::make_unique<HostProcess>(command, pathDir), {}, 0, {}};
  HostProcess& process = *started.process;
  const auto giveUp = std::chrono::steady_clock::now() + command.startTimeout;
  while (started.line.empty() && std::chrono::steady_clock::now() < giveUp) {
    started.line = process.readLine(" Belvane http", std::chrono::milliseconds(250));
    if (started.line.empty() && process.waitExit(std::chrono::milliseconds(0)) != -1) break;
  }
  if (!started.line.empty()) {
    // Standard error is a text stream: on Windows its lines end in CR LF.
    if (started.line.ends_with('\r')) started.line.pop_back();
    started.port = portOfStartLine(started.line);
    return started;
  }
  process.stop();
  started.log = process.readAll(std::chrono::seconds(1));
  return started;
}

// A keep-alive client connection to the host on a port, from 127.0.0.1 or another loopback
// address (the host limits what one address may do).
class Client {
public:
  explicit Client(unsigned short port, const std::string& from = "127.0.0.1")
      : socket_(ioc_), port_(port) {
    socket_.open(tcp::v4());
    socket_.bind({net::ip::make_address(from), 0});
    socket_.connect({net::ip::make_address("127.0.0.1"), port});
  }
  Response send(const std::string& method, const std::string& target, const std::string& body = "",
                const std::vector<std::pair<std::string, std::string>>& headers = {}) {
    http::request<http::string_body> request;
    request.method_string(method);
    request.target(target);
    request.version(11);
    request.set(http::field::host, "127.0.0.1:" + std::to_string(port_));
    for (const auto& [name, value] : headers) request.set(name, value);
    if (!body.empty() || method == "POST") {
      request.body() = body;
      request.prepare_payload();
    }
    http::write(socket_, request);
    http::response_parser<http::string_body> parser;
    parser.body_limit(64 * 1024 * 1024);
    parser.skip(method == "HEAD");
    http::read(socket_, buffer_, parser);
    return parser.release();
  }

private:
  net::io_context ioc_;
  tcp::socket socket_;
  unsigned short port_;
  beast::flat_buffer buffer_;
};

// Enters `peer` into a hub room (making it when `make`); the secret the hub gave it, or "" when
// it was refused.
inline std::string joinRoom(Client& client, const std::string& room, const std::string& peer,
                            bool make) {
  const Response reply = client.send("POST", "/api/rtc",
                                     R"({"op":"join","room":")" + room + R"(","peer":")" + peer +
                                         R"(","make":)" + (make ? "true" : "false") + "}");
  if (reply.result_int() != 200) return {};
  const std::string& body = reply.body();
  const auto at = body.find(R"("secret":")");
  return at == std::string::npos ? std::string() : body.substr(at + 10, 32);
}

// The hub's headers for a poll by the peer that holds `secret`.
inline std::vector<std::pair<std::string, std::string>> bearer(const std::string& secret) {
  return {{"Authorization", "Bearer " + secret}};
}

} // namespace belvane::test
