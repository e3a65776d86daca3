// The router and the static site over a small fixture web root: fallbacks, redirects, content
// types, ranges and HEAD.
#include "host/router.hpp"
#include "test_pack.hpp"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace belvane {
namespace {

// Sends requests straight to a Router over a small packed web root, without sockets, and checks
// the HttpReply it returns. A path is first cleaned up, by redirect if need be, then matched
// against the API routes and the packed files, and what is left over gets the index page. The
// fixture holds the root, hub and router, and its request helper fills in the fields a test leaves
// out. The tables cover paths, content types, downloads, HEAD and byte ranges.
const std::string kPage = "<!doctype html><title>Belvane</title>";
// Byte i is the digit i % 10, so the length is exactly 100, the size named in the Content-Range
// values below. Bytes 0-9 and 90-99 read the same, so there it is the header that tells the two
// ranges apart.
const std::string kHundred = [] {
  std::string bytes;
  for (int i = 0; i < 100; ++i) bytes += static_cast<char>('0' + i % 10);
  return bytes;
}();

// GoogleTest builds a new fixture for each test, so nothing a test does to the hub reaches the
// next. The members are initialised in the order they are declared, and that order matters: root
// mounts pack, and router is built from root and hub.
class StaticRoute : public ::testing::Test {
protected:
  HttpReply request(const std::string& method, const std::string& target,
                    const std::string& range = "", bool ifRange = false) {
    // An empty range stands for a request without one.
    return router.handle(HttpRequest{method, target, range, ifRange, ""});
  }

  // Folders come only from the paths of the files in them: maps/crypt.jpg is what makes /maps a
  // folder that redirects to maps/.
  const std::string pack = test::makePack({
      {"index.html", kPage},
      {"favicon.svg", "<svg/>"},
      {"assets/app-1a2b.js", "js"},
      {"assets/boot.mjs", "mjs"},
      {"assets/style-9f.css", "css"},
      {"assets/core.wasm", "wasm"},
      {"assets/outfit.woff2", "w2"},
      {"assets/outfit.woff", "w1"},
      {"assets/data.json", "{}"},
      {"maps/crypt.jpg", "JPG"},
      {"sprites/p1-run.png", "PNG"},
      {"sfx/kill.wav", "RIFF"},
      {"blob.bin", kHundred},
      {"NOTICE", "n"},
      {"__norvik/install/styles.css", "x"},
      {"Belvane.exe", "MZ" + kHundred},
      {"tools/Odd name.EXE", "MZ"},
  });
  const WebRoot root = WebRoot::mount(pack);
  Hub hub;
  // With no interface list, /api/lan answers the same on every machine, which the HEAD test needs
  // when it compares two replies.
  const Router router{root, hub, "7847", [] { return std::nullopt; }};
};

TEST_F(StaticRoute, PathsRedirectsAndFallbacks) {
  const struct {
    const char* method;
    const char* target;
    unsigned status;
    // Two kinds of target appear here. Index and folder redirects are relative to the request, so
    // "install/" for /__norvik/install leads to /__norvik/install/. Cleaned-up paths are given
    // from the root.
    const char* location; // for 301
    const char* body;     // for 200
  } cases[] = {
      {"GET", "/", 200, "", kPage.c_str()},
      {"GET", "/index.html", 301, "./", ""},
      {"GET", "/index.html?a=1", 301, "./?a=1", ""},
      {"GET", "/maps", 301, "maps/", ""},
      {"GET", "/maps?v=2", 301, "maps/?v=2", ""},
      {"GET", "/__norvik/install", 301, "install/", ""},
      {"GET", "/maps/", 200, "", kPage.c_str()},
      {"GET", "/__norvik/", 200, "", kPage.c_str()},
      {"GET", "/play/anything", 200, "", kPage.c_str()},
      {"GET", "/api/rtc/", 200, "", kPage.c_str()},
      {"GET", "/api/lanx", 200, "", kPage.c_str()},
      {"GET", "/api", 200, "", kPage.c_str()},
      {"GET", "/nothing/index.html", 200, "", kPage.c_str()},
      {"GET", "/sprites/p1-run.png/", 200, "", kPage.c_str()},
      {"GET", "/sprites/p1-run.png", 200, "", "PNG"},
      {"GET", "/sprites/p1%2Drun.png", 200, "", "PNG"},
      {"GET", "/sprites/p1-run.png?cache=1", 200, "", "PNG"},
      {"GET", "http://example.test/sprites/p1-run.png", 200, "", "PNG"},
      {"POST", "/favicon.svg", 200, "", "<svg/>"},
      {"BREW", "/", 200, "", kPage.c_str()},
      {"GET", "//sprites//p1-run.png", 301, "/sprites/p1-run.png", ""},
      {"GET", "/a/../sprites/p1-run.png?x=1", 301, "/sprites/p1-run.png?x=1", ""},
      {"GET", "/./maps/", 301, "/maps/", ""},
      {"GET", "/maps/.", 301, "/maps", ""},
      {"GET", "/%2e%2e/index.html", 301, "/index.html", ""},
      {"GET", "/../", 301, "/", ""},
      {"BREW", "//api/rtc", 301, "/api/rtc", ""},
      {"GET", "/a%20b/../c d", 301, "/c%20d", ""},
      {"GET", "/bad%zzescape", 400, "", ""},
      {"GET", "*", 400, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.target);
    const HttpReply reply = request(c.method, c.target);
    EXPECT_EQ(reply.status, c.status);
    // Rows with status 400 are checked for their status only.
    if (c.status == 301) {
      // Clean-up works on the decoded path and encodes it again: /%2e%2e/index.html becomes
      // /index.html, and "/a%20b/../c d" becomes /c%20d. It takes one step at a time, so the
      // /index.html it yields would itself redirect to "./" on the next request. The query is
      // carried along in each kind of redirect.
      EXPECT_EQ(reply.header("Location"), c.location);
    }
    if (c.status == 200) {
      // An unknown path answers 200 with the index page, not 404, and so does a folder with its
      // slash. Near misses of the API, such as /api/lanx and /api/rtc/, count as unknown paths as
      // well.
      EXPECT_EQ(reply.content(), c.body);
    }
  }
}

TEST_F(StaticRoute, ContentTypesAndHeaders) {
  const struct {
    const char* target;
    const char* type;
  } cases[] = {
      {"/", "text/html; charset=utf-8"},
      {"/play", "text/html; charset=utf-8"},
      {"/favicon.svg", "image/svg+xml"},
      {"/assets/app-1a2b.js", "text/javascript; charset=utf-8"},
      {"/assets/boot.mjs", "text/javascript; charset=utf-8"},
      {"/assets/style-9f.css", "text/css; charset=utf-8"},
      {"/assets/core.wasm", "application/wasm"},
      {"/assets/outfit.woff2", "font/woff2"},
      {"/assets/outfit.woff", "font/woff"},
      {"/assets/data.json", "application/json"},
      {"/maps/crypt.jpg", "image/jpeg"},
      {"/sprites/p1-run.png", "image/png"},
      {"/sfx/kill.wav", "audio/wav"},
      {"/NOTICE", "application/octet-stream"},
      {"/Belvane.exe", "application/vnd.microsoft.portable-executable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const HttpReply reply = request("GET", c.target);
    EXPECT_EQ(reply.status, 200u);
    // The type follows the file that is served: /play has no file and gets the page's HTML type,
    // while NOTICE, a file without an extension, gets the general binary type.
    EXPECT_EQ(reply.header("Content-Type"), c.type);
    if (std::string_view(c.target) != "/Belvane.exe") {
      EXPECT_EQ(reply.header("Content-Disposition"), "");
    }
    // Static replies are expected to give no date, tag or cache rule.
    EXPECT_EQ(reply.header("Last-Modified"), "");
    EXPECT_EQ(reply.header("ETag"), "");
    EXPECT_EQ(reply.header("Cache-Control"), "");
    EXPECT_FALSE(reply.headOnly);
  }
}

TEST_F(StaticRoute, ProgramsAreDownloadsUnderTheirOwnName) {
  const struct {
    const char* method;
    const char* target;
    const char* range;
    unsigned status;
    // Empty where the reply must not be a download.
    const char* disposition;
  } cases[] = {
      {"GET", "/Belvane.exe", "", 200, "attachment; filename=\"Belvane.exe\""},
      {"HEAD", "/Belvane.exe", "", 200, "attachment; filename=\"Belvane.exe\""},
      {"GET", "/Belvane.exe", "bytes=0-1", 206, "attachment; filename=\"Belvane.exe\""},
      // A name that would need quoting goes without one rather than with a broken one.
      {"GET", "/tools/Odd%20name.EXE", "", 200, "attachment"},
      // The page answers for a program the web root does not hold.
      {"HEAD", "/Other.exe", "", 200, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.target + " " + c.range);
    const HttpReply reply = request(c.method, c.target, c.range);
    EXPECT_EQ(reply.status, c.status);
    // The header has to survive a partial reply as well, so the 206 row expects the same value as
    // the full download. The extension is matched in either case, as .EXE shows.
    EXPECT_EQ(reply.header("Content-Disposition"), c.disposition);
  }
  EXPECT_EQ(request("GET", "/Belvane.exe", "bytes=0-1").content(), "MZ");
  // The requested name ends in .exe, but what is served is the index page, so both type and
  // disposition must be those of the page.
  EXPECT_EQ(request("HEAD", "/Other.exe").header("Content-Type"), "text/html; charset=utf-8");
}

TEST_F(StaticRoute, HeadKeepsStatusAndHeaders) {
  // One target for each kind of reply: page, file, folder redirect, index redirect and API.
  for (const char* target : {"/", "/maps/crypt.jpg", "/maps", "/index.html", "/api/lan"}) {
    SCOPED_TRACE(target);
    const HttpReply get = request("GET", target);
    const HttpReply head = request("HEAD", target);
    EXPECT_TRUE(head.headOnly);
    EXPECT_EQ(head.status, get.status);
    EXPECT_EQ(head.headers, get.headers);
    // HEAD does not empty the reply: the content stays whole and headOnly marks it.
    EXPECT_EQ(head.content(), get.content()); // its length goes out as Content-Length
  }
}

TEST_F(StaticRoute, ByteRanges) {
  const struct {
    const char* method;
    const char* range;
    bool ifRange;
    unsigned status;
    const char* contentRange;
    // Start and length select the expected part of kHundred; the 416 rows do not use them.
    std::size_t start;
    std::size_t length;
  } cases[] = {
      {"GET", "bytes=0-9", false, 206, "bytes 0-9/100", 0, 10},
      {"GET", "bytes=90-", false, 206, "bytes 90-99/100", 90, 10},
      {"GET", "bytes=-10", false, 206, "bytes 90-99/100", 90, 10},
      {"GET", "bytes=-500", false, 206, "bytes 0-99/100", 0, 100},
      {"GET", "bytes=95-200", false, 206, "bytes 95-99/100", 95, 5},
      {"GET", "bytes= 5-5 ", false, 206, "bytes 5-5/100", 5, 1},
      {"GET", "bytes=0-1, 200-300", false, 206, "bytes 0-1/100", 0, 2},
      {"HEAD", "bytes=0-9", false, 206, "bytes 0-9/100", 0, 10},
      {"GET", "bytes=100-", false, 416, "bytes */100", 0, 0},
      {"GET", "bytes=500-100", false, 416, "bytes */100", 0, 0},
      {"GET", "bytes=-0", false, 416, "bytes */100", 0, 0},
      {"GET", "bytes=100-,200-", false, 416, "bytes */100", 0, 0},
      // Malformed or unsupported: the whole file.
      {"GET", "bytes=abc", false, 200, "", 0, 100},
      {"GET", "bytes=", false, 200, "", 0, 100},
      {"GET", "bytes=5", false, 200, "", 0, 100},
      {"GET", "bytes=9-5", false, 200, "", 0, 100},
      {"GET", "bytes=-", false, 200, "", 0, 100},
      {"GET", "bytes=-x", false, 200, "", 0, 100},
      {"GET", "items=0-9", false, 200, "", 0, 100},
      {"GET", "Bytes=0-9", false, 200, "", 0, 100},
      {"GET", "bytes=99999999999999999999-", false, 200, "", 0, 100},
      {"GET", "bytes=0-1,5-6", false, 200, "", 0, 100},
      {"GET", "bytes=0-9", true, 200, "", 0, 100},
      {"POST", "bytes=0-9", false, 200, "", 0, 100},
  };
  // Ends are inclusive and clamped to the file: -10 means 100 - 10 = 90 up to 99, -500 means the
  // whole file, and 95-200 stops at 99, leaving 5 bytes. A range that starts at or past byte 100
  // cannot be met. It is dropped from a list, so "0-1, 200-300" is a single range and gives 206,
  // whereas two that can be met, as in "0-1,5-6", give the whole file.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.range);
    const HttpReply reply = request(c.method, "/blob.bin", c.range, c.ifRange);
    // A start past the end is judged before the order of the numbers: 500-100 is 416, but 9-5,
    // which starts inside the file, counts as malformed and gives 200.
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.header("Content-Range"), c.contentRange);
    if (c.status == 416) {
      // The error has a plain text body of its own, so the file's type must not remain on it.
      EXPECT_EQ(reply.header("Content-Type"), "text/plain; charset=utf-8");
    } else {
      EXPECT_EQ(reply.header("Content-Type"), "application/octet-stream");
      EXPECT_EQ(reply.content(), std::string_view(kHundred).substr(c.start, c.length));
    }
  }
}

// Unlike static files, which answer POST and even BREW, this route refuses PUT and HEAD with 405.
TEST_F(StaticRoute, ApiPathsNeedExactMatch) {
  EXPECT_EQ(request("GET", "/api/rtc").status, 400u); // the hub's invalid query
  EXPECT_EQ(request("GET", "/api/rtc?room=r&peer=p").header("Cache-Control"), "no-store");
  EXPECT_EQ(request("PUT", "/api/rtc").status, 405u);
  EXPECT_EQ(request("HEAD", "/api/rtc").status, 405u);
  // Case counts in API paths, so this one falls through to the index page.
  EXPECT_EQ(request("GET", "/API/rtc").content(), kPage);
}

} // namespace
} // namespace belvane
