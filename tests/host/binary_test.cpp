// The real belvane executable over real sockets on its fixed port 7847. Each test starts its own
// copy with a PATH that holds no browser opener (or a fake one that records its call).
#include "host/web_root.hpp"

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace belvane {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace fs = std::filesystem;
using tcp = net::ip::tcp;
using Response = http::response<http::string_body>;
using nlohmann::json;

constexpr auto kStartTimeout = std::chrono::seconds(10);

// A temporary folder for PATH and marker files, removed at the end.
struct TempDir {
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "belvane-host-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path); }
  fs::path path;
};

// One running copy of the host with its standard error captured.
class HostProcess {
public:
  explicit HostProcess(const fs::path& pathDir, const std::string& markFile = "") {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<std::string> env = {"PATH=" + pathDir.string(), "HOME=/nonexistent"};
    if (!markFile.empty()) env.push_back("BELVANE_TEST_MARK=" + markFile);
    std::vector<char*> envp;
    for (auto& item : env) envp.push_back(item.data());
    envp.push_back(nullptr);
    char program[] = BELVANE_BINARY;
    char* argv[] = {program, nullptr};
    const int rc = posix_spawn(&pid_, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    errFd_ = pipeFds[0];
    if (rc != 0) throw std::runtime_error("cannot start " + std::string(program));
  }
  ~HostProcess() {
    stop();
    close(errFd_);
  }

  // Reads standard error until a full line arrives or the time is up.
  std::string readLine(std::chrono::milliseconds timeout = kStartTimeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (const auto nl = err_.find('\n'); nl != std::string::npos) {
        std::string line = err_.substr(0, nl);
        err_.erase(0, nl + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !readSome(static_cast<int>(left.count()))) return {};
    }
  }
  // Everything written to standard error until the process closes it.
  std::string readAll() {
    while (readSome(static_cast<int>(kStartTimeout.count() * 1000))) {
    }
    return err_;
  }
  // Exit status once the process ends by itself; -1 when it is still running after the wait.
  int waitExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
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

  pid_t pid_ = -1;
  int errFd_ = -1;
  std::string err_;
};

// A keep-alive client connection to the host.
class Client {
public:
  Client() : socket_(ioc_) {
    tcp::resolver resolver(ioc_);
    net::connect(socket_, resolver.resolve("127.0.0.1", "7847"));
  }
  Response send(const std::string& method, const std::string& target, const std::string& body = "",
                const std::vector<std::pair<std::string, std::string>>& headers = {}) {
    http::request<http::string_body> request;
    request.method_string(method);
    request.target(target);
    request.version(11);
    request.set(http::field::host, "127.0.0.1:7847");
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
  beast::flat_buffer buffer_;
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Children of pid that are zombies.
int zombieChildren(pid_t pid) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == pid && state == 'Z') ++count;
  }
  return count;
}

class HostBinary : public ::testing::Test {
protected:
  void SetUp() override {
    host_ = std::make_unique<HostProcess>(dir_.path);
    startLine_ = host_->readLine();
    ASSERT_NE(startLine_, "") << "the host did not start";
  }
  void TearDown() override { host_.reset(); }

  TempDir dir_;
  std::unique_ptr<HostProcess> host_;
  std::string startLine_;
};

TEST_F(HostBinary, LogsStartLineAndServesTheSite) {
  // "YYYY/MM/DD HH:MM:SS Belvane http://127.0.0.1:7847/"
  ASSERT_EQ(startLine_.size(), 19u + 31u) << startLine_;
  EXPECT_EQ(startLine_.substr(19), " Belvane http://127.0.0.1:7847/");
  EXPECT_EQ(startLine_[4], '/');
  EXPECT_EQ(startLine_[13], ':');

  // The page the executable embeds: index.html of the pack it was built with.
  const std::string pack = readFile(BELVANE_WEB_PACK_FILE);
  const std::string page(WebRoot::mount(pack).file("index.html"));
  Client client; // one kept-alive connection for all of these
  const struct {
    const char* method;
    const char* target;
    unsigned status;
  } cases[] = {{"GET", "/", 200},         {"GET", "/play/anything", 200}, {"BREW", "/maps/", 200},
               {"GET", "/api/lanx", 200}, {"GET", "/index.html", 301},    {"GET", "//x/../", 301}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const Response response = client.send(c.method, c.target);
    EXPECT_EQ(response.result_int(), c.status);
    if (c.status == 200) {
      EXPECT_EQ(response.body(), page);
      EXPECT_EQ(response[http::field::content_type], "text/html; charset=utf-8");
      EXPECT_EQ(response.count(http::field::last_modified), 0u);
      EXPECT_EQ(response.count(http::field::etag), 0u);
      EXPECT_EQ(response.count(http::field::cache_control), 0u);
    }
  }
  EXPECT_EQ(client.send("GET", "/index.html")[http::field::location], "./");
  EXPECT_EQ(client.send("GET", "//x/../")[http::field::location], "/");

  const Response head = client.send("HEAD", "/");
  EXPECT_EQ(head.result_int(), 200u);
  EXPECT_EQ(head[http::field::content_length], std::to_string(page.size()));
  EXPECT_EQ(head.body(), "");

  const Response part = client.send("GET", "/", "", {{"Range", "bytes=0-14"}});
  EXPECT_EQ(part.result_int(), 206u);
  EXPECT_EQ(part.body(), page.substr(0, 15));
  EXPECT_EQ(client.send("GET", "/", "", {{"Range", "bytes=999999-"}}).result_int(), 416u);

  const Response lan = client.send("POST", "/api/lan", "x");
  EXPECT_EQ(lan.result_int(), 200u);
  EXPECT_EQ(lan[http::field::content_type], "application/json");
  const json urls = json::parse(lan.body());
  ASSERT_TRUE(urls["urls"].is_array());
  EXPECT_EQ(lan.body().back(), '\n');
}

TEST_F(HostBinary, HubOverHttp) {
  Client a;
  Client b;
  EXPECT_EQ(a.send("GET", "/api/rtc?room=bv12345&peer=a&name=Ann").result_int(), 200u);
  const Response posted = b.send(
      "POST", "/api/rtc", R"({"op":"signal","room":"bv12345","from":"b","to":"a","kind":"offer",
      "payload": {"sdp": "v=0 <x>"}})");
  EXPECT_EQ(posted.result_int(), 200u);
  EXPECT_EQ(posted.body(), R"({"ok":true})");
  EXPECT_EQ(posted[http::field::cache_control], "no-store");

  const Response polled = a.send("GET", "/api/rtc?room=bv12345&peer=a&name=Ann");
  EXPECT_EQ(polled[http::field::content_type], "application/json");
  EXPECT_NE(
      polled.body().find(
          R"("signals":[{"id":1,"from":"b","kind":"offer","payload":{"sdp":"v=0 \u003cx\u003e"},"To":"a"}]})"),
      std::string::npos)
      << polled.body();

  const struct {
    const char* method;
    const char* target;
    const char* body;
    unsigned status;
    const char* text;
  } errors[] = {
      {"GET", "/api/rtc?room=r", "", 400, "{\"error\":\"invalid query\"}\n"},
      {"POST", "/api/rtc", "", 400, "{\"error\":\"invalid JSON\"}\n"},
      {"POST", "/api/rtc", "[]", 400, "{\"error\":\"invalid JSON\"}\n"},
      {"POST", "/api/rtc", "{\"op\":\"x\"}", 400, "{\"error\":\"invalid request\"}\n"},
      {"PUT", "/api/rtc", "", 405, "{\"error\":\"method not allowed\"}\n"},
      {"PATCH", "/api/rtc", "", 405, "{\"error\":\"method not allowed\"}\n"},
  };
  for (const auto& e : errors) {
    SCOPED_TRACE(std::string(e.method) + " " + e.body);
    const Response response = b.send(e.method, e.target, e.body);
    EXPECT_EQ(response.result_int(), e.status);
    EXPECT_EQ(response.body(), e.text);
    EXPECT_EQ(response[http::field::content_type], "text/plain; charset=utf-8");
    EXPECT_EQ(response["X-Content-Type-Options"], "nosniff");
    EXPECT_EQ(response[http::field::cache_control], "no-store");
  }
  const Response head = b.send("HEAD", "/api/rtc?room=r&peer=p");
  EXPECT_EQ(head.result_int(), 405u);
  EXPECT_EQ(head.body(), "");
}

TEST_F(HostBinary, OversizedBodyIsRefusedAndServingGoesOn) {
  {
    Client client;
    const std::string huge =
        R"({"op":"bus","room":"r","payload":")" + std::string(100 * 1024, 'x') + R"("})";
    EXPECT_EQ(client.send("POST", "/api/rtc", huge).result_int(), 413u);
  }
  Client client;
  const std::string fits =
      R"({"op":"bus","room":"r","payload":")" + std::string(60 * 1024, 'x') + R"("})";
  EXPECT_EQ(client.send("POST", "/api/rtc", fits).result_int(), 200u);
  const std::string polled = client.send("GET", "/api/rtc?room=r&peer=p").body();
  EXPECT_NE(polled.find(R"("payload":")" + std::string(60 * 1024, 'x') + "\"}"), std::string::npos);
}

TEST_F(HostBinary, ConcurrentClientsLoseAndRepeatNoIds) {
  constexpr int kPosters = 8;
  constexpr int kPosts = 25; // per poster and kind: 100 per room stays under the trim caps
  std::atomic<int> failures{0};
  std::atomic<bool> posting{true};
  std::vector<std::thread> threads;
  for (int t = 0; t < kPosters; ++t) {
    threads.emplace_back([&, t] {
      try {
        Client client;
        const std::string room = "room" + std::to_string(t % 2);
        for (int i = 0; i < kPosts; ++i) {
          const std::string from = "poster" + std::to_string(t);
          if (client
                  .send("POST", "/api/rtc",
                        R"({"op":"signal","room":")" + room + R"(","from":")" + from +
                            R"(","to":"sink","payload":)" + std::to_string(i) + "}")
                  .body() != R"({"ok":true})")
            ++failures;
          if (client
                  .send("POST", "/api/rtc",
                        R"({"op":"bus","room":")" + room + R"(","from":")" + from +
                            R"(","payload":)" + std::to_string(i) + "}")
                  .body() != R"({"ok":true})")
            ++failures;
        }
      } catch (const std::exception&) {
        ++failures;
      }
    });
  }
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      try {
        Client client;
        while (posting) {
          const Response response =
              client.send("GET", "/api/rtc?room=room" + std::to_string(t % 2) + "&peer=watcher" +
                                     std::to_string(t));
          if (response.result_int() != 200) ++failures;
          if (!json::accept(response.body())) ++failures; // well formed while others write
        }
      } catch (const std::exception&) {
        ++failures;
      }
    });
  }
  for (int t = 0; t < kPosters; ++t) threads[static_cast<std::size_t>(t)].join();
  posting = false;
  for (std::size_t t = kPosters; t < threads.size(); ++t) threads[t].join();
  EXPECT_EQ(failures, 0);

  Client client;
  for (const char* list : {"signals", "bus"}) {
    std::vector<std::int64_t> all;
    for (const char* room : {"room0", "room1"}) {
      const json reply = json::parse(
          client.send("GET", std::string("/api/rtc?room=") + room + "&peer=sink").body());
      std::vector<std::int64_t> ids;
      for (const auto& item : reply[list]) ids.push_back(item["id"].get<std::int64_t>());
      EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << list << " " << room;
      all.insert(all.end(), ids.begin(), ids.end());
    }
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kPosters * kPosts)) << list;
    for (std::size_t i = 0; i < all.size(); ++i) {
      EXPECT_EQ(all[i], static_cast<std::int64_t>(i + 1)) << list;
    }
  }
}

// The static route over real sockets with the escapes a hostile client sends. A decoded NUL
// does not cut a file name short, a decoded CR or LF never reaches a header (redirects carry
// the path escaped again), an encoded slash is a slash, and the traversal forms end at a clean
// path inside the web root, where a name that is no file gets the page.
TEST_F(HostBinary, HostileTargetsStayInTheWebRootAndOutOfTheHeaders) {
  const std::string pack = readFile(BELVANE_WEB_PACK_FILE);
  const WebRoot root = WebRoot::mount(pack);
  const std::string page(root.file("index.html"));
  const std::string sample(root.file("sfx/kill.wav"));
  ASSERT_FALSE(sample.empty());
  const struct {
    const char* target;
    unsigned status;
    const char* location;    // for 301
    const std::string* body; // for 200
  } cases[] = {
      {"/sfx/kill.wav%00.html", 200, "", &page},
      {"/sfx/kill.wav%00", 200, "", &page},
      {"/%00", 200, "", &page},
      {"/sfx%2Fkill.wav", 200, "", &sample},
      {"/sfx%2fkill.wav", 200, "", &sample},
      {"/sfx%0d%0a", 200, "", &page},
      {"/x%0d%0aSet-Cookie:%20a=1//", 301, "/x%0D%0ASet-Cookie:%20a=1/", nullptr},
      {"/%0d%0aX-Injected:%201/./", 301, "/%0D%0AX-Injected:%201/", nullptr},
      {"/x%0d%0aSet-Cookie:%20a=1/../sfx/kill.wav", 301, "/sfx/kill.wav", nullptr},
      {"/a/../sfx/kill.wav?x=%0d%0aX-Injected:%201", 301, "/sfx/kill.wav?x=%0d%0aX-Injected:%201",
       nullptr},
      {"/sfx?%0d%0aX-Injected:%201", 301, "sfx/?%0d%0aX-Injected:%201", nullptr},
      {"/../../etc/passwd", 301, "/etc/passwd", nullptr},
      {"/..%2F..%2Fetc%2Fpasswd", 301, "/etc/passwd", nullptr},
      {"/%2e%2e/%2e%2e/etc/passwd", 301, "/etc/passwd", nullptr},
      {"/sfx/..%2f..%2fkill.wav", 301, "/kill.wav", nullptr},
      {"//sfx//kill.wav", 301, "/sfx/kill.wav", nullptr},
      {"/./sfx/./kill.wav", 301, "/sfx/kill.wav", nullptr},
      {"/etc/passwd", 200, "", &page},
      {"/kill.wav", 200, "", &page},
  };
  Client client; // one connection: none of these may break it
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const Response response = client.send("GET", c.target);
    EXPECT_EQ(response.result_int(), c.status);
    for (const auto& field : response.base()) {
      const std::string name(field.name_string());
      const std::string value(field.value());
      EXPECT_NE(name, "Set-Cookie");
      EXPECT_NE(name, "X-Injected");
      EXPECT_EQ(value.find_first_of(std::string("\r\n\0", 3)), std::string::npos) << name;
    }
    if (c.status == 301) {
      EXPECT_EQ(response[http::field::location], c.location);
    }
    if (c.body) {
      EXPECT_EQ(response.body(), *c.body);
      EXPECT_EQ(response[http::field::content_type],
                c.body == &page ? "text/html; charset=utf-8" : "audio/wav");
    }
  }
}

TEST(HostBinarySecondCopy, ExitsWithStatusOneAndOpensNoBrowser) {
  TempDir dir;
  const fs::path mark = dir.path / "opened";
  {
    std::ofstream opener(dir.path / "xdg-open");
    opener << "#!/bin/sh\necho \"$@\" >> \"$BELVANE_TEST_MARK\"\n";
  }
  fs::permissions(dir.path / "xdg-open", fs::perms::owner_all);

  HostProcess first(dir.path, mark.string());
  ASSERT_NE(first.readLine(), "");
  HostProcess second(dir.path, mark.string());
  EXPECT_EQ(second.waitExit(std::chrono::seconds(10)), 1);
  const std::string err = second.readAll();
  EXPECT_EQ(err.find("Belvane http"), std::string::npos) << err;
  EXPECT_NE(err.find("Address already in use"), std::string::npos) << err;

  // The first copy opened the browser once, and reaped the opener.
  std::string opened;
  for (int i = 0; i < 100 && opened.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    opened = readFile(mark);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(readFile(mark), "http://127.0.0.1:7847/\n");
  EXPECT_EQ(zombieChildren(first.pid()), 0);
  EXPECT_EQ(first.waitExit(std::chrono::milliseconds(100)), -1); // still serving
}

} // namespace
} // namespace belvane
