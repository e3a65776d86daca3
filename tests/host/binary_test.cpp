// The real host programs over real sockets: the Linux executable, and the Windows one
// (Belvane.exe) under Wine, which answer the same black-box checks. Each test starts its own
// copies with a PATH that holds no browser opener but a stand-in that records its call: Wine's
// "start" hands a URL to winebrowser, which calls xdg-open as Linux does. The copies listen on
// ports the system picks ("--port 0"), so the tests run beside a game on the default port; only
// the second-copy test takes the default port 7847 itself, and says so at once when it is taken.
#include "host/lan.hpp"
#include "host/web_root.hpp"
#include "host_process.hpp"
#include "own_host_test.hpp"
#include "wine.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace belvane {
namespace {

using namespace belvane::test;
using nlohmann::json;

const std::string kOpener = "#!/bin/sh\necho \"$@\" >> \"$BELVANE_TEST_MARK\"\n";

struct HostKind {
  const char* name;
  bool underWine;
};
void PrintTo(const HostKind& kind, std::ostream* out) {
  *out << kind.name;
}

class HostBinary : public ::testing::TestWithParam<HostKind> {
protected:
  void SetUp() override {
    if (GetParam().underWine) {
      wine_ = findWine64();
      if (wine_.empty()) GTEST_SKIP() << "wine64 is not installed: the Windows host is not run";
      const std::string why = ensureWinePrefix(wine_, BELVANE_WINE_PREFIX);
      ASSERT_EQ(why, "");
    }
    writeScript(dir_.path / "xdg-open", kOpener);
  }

  HostCommand command(const std::string& wineDebug = "-all") const {
    HostCommand command = GetParam().underWine
                              ? wineHost(wine_, BELVANE_WINDOWS_EXE, BELVANE_WINE_PREFIX, wineDebug)
                              : HostCommand{{BELVANE_BINARY}, {}};
    command.env.push_back("BELVANE_TEST_MARK=" + mark().string());
    return command;
  }
  fs::path mark() const { return dir_.path / "opened"; }

  // A copy that has logged its start-up line: on a port the system picks, or with the command
  // as it is (the default port).
  std::unique_ptr<HostProcess> start(const std::string& wineDebug = "-all", bool anyPort = true) {
    StartedHost started =
        startHost(anyPort ? onAnyPort(command(wineDebug)) : command(wineDebug), dir_.path);
    startLine_ = started.line;
    port_ = started.port;
    EXPECT_NE(port_, 0) << "the host did not start: " << started.line << started.log;
    return std::move(started.process);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  // The web root the program embeds: the Windows build's lacks Belvane.exe.
  std::string pack() const {
    return readFile(GetParam().underWine ? BELVANE_WEB_BASE_PACK_FILE : BELVANE_WEB_PACK_FILE);
  }

  TempDir dir_;
  std::string wine_;
  std::string startLine_;
  unsigned short port_ = 0;
};

TEST_P(HostBinary, LogsStartLineAndServesTheSite) {
  const auto host = start();
  ASSERT_NE(port_, 0);
  EXPECT_NE(port_, kDefaultPort) << "asked for any port";
  // "YYYY/MM/DD HH:MM:SS Belvane http://127.0.0.1:P/"
  ASSERT_EQ(startLine_.size(), 19u + 9u + url().size()) << startLine_;
  EXPECT_EQ(startLine_.substr(19), " Belvane " + url());
  EXPECT_EQ(startLine_[4], '/');
  EXPECT_EQ(startLine_[13], ':');

  const std::string packed = pack();
  const WebRoot root = WebRoot::mount(packed);
  const std::string page(root.file("index.html"));
  Client client(port_); // one kept-alive connection for all of these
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

  // An asset with its type and length (a host-only build embeds web/ as it stands).
  const std::string asset = root.lookup("sprites/p1-run.png") == WebRoot::Kind::File
                                ? "sprites/p1-run.png"
                                : "styles.css";
  const Response image = client.send("GET", "/" + asset);
  EXPECT_EQ(image.result_int(), 200u);
  EXPECT_EQ(image[http::field::content_type],
            asset.ends_with(".png") ? "image/png" : "text/css; charset=utf-8");
  EXPECT_EQ(image[http::field::content_length], std::to_string(root.file(asset).size()));
  EXPECT_EQ(image.body(), root.file(asset));

  // The Linux host offers the Windows program; the Windows host, which cannot hold itself,
  // answers with the page, which tells the menu to hide its download row.
  const Response program = client.send("HEAD", "/Belvane.exe");
  EXPECT_EQ(program.result_int(), 200u);
  if (GetParam().underWine) {
    EXPECT_EQ(program[http::field::content_type], "text/html; charset=utf-8");
    EXPECT_EQ(program.count(http::field::content_disposition), 0u);
  } else {
    EXPECT_EQ(program[http::field::content_type], "application/vnd.microsoft.portable-executable");
    EXPECT_EQ(program[http::field::content_disposition], "attachment; filename=\"Belvane.exe\"");
    EXPECT_EQ(program[http::field::content_length],
              std::to_string(fs::file_size(BELVANE_WINDOWS_EXE)));
  }

  // The machine's LAN addresses, as this process lists them itself.
  const Response lan = client.send("POST", "/api/lan", "x");
  EXPECT_EQ(lan.result_int(), 200u);
  EXPECT_EQ(lan[http::field::content_type], "application/json");
  EXPECT_EQ(lan.body().back(), '\n');
  const json urls = json::parse(lan.body());
  ASSERT_TRUE(urls["urls"].is_array());
  std::multiset<std::string> listed;
  for (const auto& url : urls["urls"]) {
    ASSERT_TRUE(url.is_string());
    EXPECT_TRUE(
        std::regex_match(url.get<std::string>(),
                         std::regex(R"(http://\d+\.\d+\.\d+\.\d+:)" + std::to_string(port_))))
        << url;
    listed.insert(url.get<std::string>());
  }
  const auto here = lanURLs(listInterfaces(), std::to_string(port_));
  EXPECT_EQ(listed, std::multiset<std::string>(here.begin(), here.end()));
}

TEST_P(HostBinary, HubOverHttp) {
  const auto host = start();
  Client a(port_);
  Client b(port_);
  const std::string secretA = joinRoom(a, "bv12345", "a", true);
  const std::string secretB = joinRoom(b, "bv12345", "b", false);
  ASSERT_EQ(secretA.size(), 32u);
  ASSERT_EQ(secretB.size(), 32u);
  EXPECT_EQ(
      a.send("GET", "/api/rtc?room=bv12345&peer=a&name=Ann", "", bearer(secretA)).result_int(),
      200u);
  const Response posted =
      b.send("POST", "/api/rtc",
             R"({"op":"signal","room":"bv12345","from":"b","to":"a","kind":"offer",
      "payload": {"sdp": "v=0 <x>"},"secret":")" +
                 secretB + "\"}");
  EXPECT_EQ(posted.result_int(), 200u);
  EXPECT_EQ(posted.body(), R"({"ok":true})");
  EXPECT_EQ(posted[http::field::cache_control], "no-store");
  // Not as another peer.
  EXPECT_EQ(a.send("POST", "/api/rtc",
                   R"({"op":"leave","room":"bv12345","peer":"b","secret":")" + secretA + "\"}")
                .result_int(),
            403u);

  const Response polled =
      a.send("GET", "/api/rtc?room=bv12345&peer=a&name=Ann", "", bearer(secretA));
  EXPECT_NE(polled.body().find(R"("host":"a")"), std::string::npos) << polled.body();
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

// Given no port, the program takes 7847; a second copy then finds it taken and ends with status 1.
TEST_P(HostBinary, SecondCopyExitsWithStatusOneAndOpensNoBrowser) {
  if (portIsTaken(kDefaultPort)) {
    GTEST_SKIP() << "port 7847 is taken (a game that ./run serves?): the copies on the default "
                    "port are not tried";
  }
  // Under Wine the first copy traces process creation: the browser launch must be the command
  // interpreter's "start" with an empty title, found as Windows' own cmd.exe.
  const auto first = start(GetParam().underWine ? "-all,+process" : "-all", false);
  ASSERT_EQ(port_, kDefaultPort) << startLine_;
  if (GetParam().underWine) {
    const std::string created = first->readLine(R"(image L"C:\\windows\\system32\\cmd.exe")");
    EXPECT_NE(created.find(R"(cmdline L"cmd /c start \"\" http://127.0.0.1:7847/")"),
              std::string::npos)
        << "no cmd.exe started by the host: " << created;
  }

  HostProcess second(command(), dir_.path);
  EXPECT_EQ(second.waitExit(std::chrono::seconds(60)), 1);
  const std::string err = second.readAll();
  EXPECT_EQ(err.find("Belvane http"), std::string::npos) << err;
  EXPECT_NE(err.find("listen tcp 0.0.0.0:" + std::to_string(kDefaultPort) + ": bind: "),
            std::string::npos)
      << err;

  // The first copy opened the browser once.
  std::string opened;
  for (int i = 0; i < 300 && opened.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    opened = readFile(mark());
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(readFile(mark()), "http://127.0.0.1:7847/\n");
  EXPECT_EQ(first->waitExit(std::chrono::milliseconds(100)), -1); // still serving
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostBinary,
                         ::testing::Values(HostKind{"Linux", false},
                                           HostKind{"WindowsUnderWine", true}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Checks that only the Linux host takes: limits, load and process hygiene.
class LinuxHostBinary : public OwnHostTest {
protected:
  // Arguments besides the port, for a test's own limits.
  virtual std::vector<std::string> extraArgs() const { return {}; }

  void SetUp() override {
    startOwnHost(extraArgs(), kOpener, {"BELVANE_TEST_MARK=" + (dir_.path / "opened").string()});
  }
};

// The children of pid, each as its pid and state letter ("1234 S", "1235 Z").
std::vector<std::string> childrenOf(pid_t pid) {
  std::vector<std::string> found;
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
    if (parent == pid) found.push_back(entry.path().filename().string() + " " + state);
  }
  return found;
}

// A body over the server's limit is refused before the hub sees it; one within it but over the
// hub's message size is refused by the hub; one within both is delivered.
TEST_F(LinuxHostBinary, OversizedBodyIsRefusedAndServingGoesOn) {
  Client maker(port_);
  const std::string a = joinRoom(maker, "r", "a", true);
  const std::string p = joinRoom(maker, "r", "p", false);
  const auto bus = [&](std::size_t bytes) {
    return R"({"op":"bus","room":"r","from":"a","secret":")" + a + R"(","payload":")" +
           std::string(bytes, 'x') + R"("})";
  };
  {
    Client client(port_);
    EXPECT_EQ(client.send("POST", "/api/rtc", bus(100 * 1024)).result_int(), 413u);
  }
  Client client(port_);
  const Response over = client.send("POST", "/api/rtc", bus(60 * 1024));
  EXPECT_EQ(over.result_int(), 413u);
  EXPECT_EQ(over.body(), "{\"error\":\"message too large\"}\n");
  EXPECT_EQ(client.send("POST", "/api/rtc", bus(40 * 1024)).result_int(), 200u);
  const std::string polled = client.send("GET", "/api/rtc?room=r&peer=p", "", bearer(p)).body();
  EXPECT_NE(polled.find(R"("payload":")" + std::string(40 * 1024, 'x') + "\"}"), std::string::npos);
}

// Ids under concurrent clients, as fast as they can go: this host's rates are raised out of
// the way (the rates have tests of their own).
class UnlimitedHostBinary : public LinuxHostBinary {
protected:
  std::vector<std::string> extraArgs() const override {
    return {"--limit", "address-rate=1000000", "--limit", "address-burst=1000000",
            "--limit", "peer-rate=1000000",    "--limit", "peer-burst=1000000"};
  }
};

TEST_F(UnlimitedHostBinary, ConcurrentClientsLoseAndRepeatNoIds) {
  constexpr int kPosters = 6; // 3 per room, with the sink and 2 watchers: the room's 8 peers
  constexpr int kPosts = 25;  // per poster and kind: within a sender's share of the mailbox
  std::atomic<int> failures{0};
  std::atomic<bool> posting{true};
  std::vector<std::thread> threads;
  std::map<std::string, std::string> secrets;
  {
    Client client(port_);
    for (const char* room : {"room0", "room1"}) {
      secrets[std::string(room) + "/sink"] = joinRoom(client, room, "sink", true);
    }
    for (int t = 0; t < kPosters; ++t) {
      const std::string room = std::string("room") + std::to_string(t % 2);
      const std::string peer = std::string("poster") + std::to_string(t);
      secrets[room + "/" + peer] = joinRoom(client, room, peer, false);
    }
    for (int t = 0; t < 4; ++t) {
      const std::string room = std::string("room") + std::to_string(t % 2);
      const std::string peer = std::string("watcher") + std::to_string(t);
      secrets[room + "/" + peer] = joinRoom(client, room, peer, false);
    }
  }
  for (int t = 0; t < kPosters; ++t) {
    const std::string room = std::string("room") + std::to_string(t % 2);
    const std::string from = std::string("poster") + std::to_string(t);
    const std::string secret = secrets[room + "/" + from];
    threads.emplace_back([&, room, from, secret] {
      try {
        Client client(port_);
        for (int i = 0; i < kPosts; ++i) {
          const std::string tail = R"(,"secret":")" + secret + "\"}";
          if (client
                  .send("POST", "/api/rtc",
                        R"({"op":"signal","room":")" + room + R"(","from":")" + from +
                            R"(","to":"sink","payload":)" + std::to_string(i) + tail)
                  .body() != R"({"ok":true})")
            ++failures;
          if (client
                  .send("POST", "/api/rtc",
                        R"({"op":"bus","room":")" + room + R"(","from":")" + from +
                            R"(","payload":)" + std::to_string(i) + tail)
                  .body() != R"({"ok":true})")
            ++failures;
        }
      } catch (const std::exception&) {
        ++failures;
      }
    });
  }
  for (int t = 0; t < 4; ++t) {
    const std::string room = std::string("room") + std::to_string(t % 2);
    const std::string peer = std::string("watcher") + std::to_string(t);
    const std::string secret = secrets[room + "/" + peer];
    threads.emplace_back([&, room, peer, secret] {
      try {
        Client client(port_);
        while (posting) {
          const Response response =
              client.send("GET", "/api/rtc?room=" + room + "&peer=" + peer, "", bearer(secret));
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

  Client client(port_);
  for (const char* list : {"signals", "bus"}) {
    std::vector<std::int64_t> all;
    for (const char* room : {"room0", "room1"}) {
      const json reply =
          json::parse(client
                          .send("GET", std::string("/api/rtc?room=") + room + "&peer=sink", "",
                                bearer(secrets[std::string(room) + "/sink"]))
                          .body());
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
TEST_F(LinuxHostBinary, HostileTargetsStayInTheWebRootAndOutOfTheHeaders) {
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
  Client client(port_); // one connection: none of these may break it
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

// The opener runs as a child of the host, which waits for it: once it has done its work and
// ended, the host has no child left, not even a zombie.
TEST_F(LinuxHostBinary, ReapsTheBrowserOpener) {
  std::string opened;
  for (int i = 0; i < 100 && opened.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    opened = readFile(dir_.path / "opened");
  }
  EXPECT_EQ(opened, "http://127.0.0.1:" + std::to_string(port_) + "/\n");
  std::vector<std::string> left = childrenOf(host_->pid());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    left = childrenOf(host_->pid());
  }
  EXPECT_EQ(left, std::vector<std::string>{}) << "children left after 10 s (Z: not reaped)";
}

} // namespace
} // namespace belvane
