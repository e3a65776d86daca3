// Compressed replies: which coding an Accept-Encoding header gets, the compressed forms a pack
// carries beside its files, and the static route's replies with them (the body, Content-Encoding,
// Vary, ranges on the file as it is, HEAD, and every other header as for the plain file).
#include "host/content_coding.hpp"
#include "host/router.hpp"
#include "test_pack.hpp"

#include <array>
#include <gtest/gtest.h>

namespace belvane {
namespace {

// In the cases below a tie in quality goes to br, the first name here; the one-name list stands
// for a file that has no br form.
constexpr std::array<std::string_view, 2> kBoth{"br", "gzip"};
constexpr std::array<std::string_view, 1> kGzipOnly{"gzip"};

// An expected "" means the file goes out uncompressed. In "*;q=0.5, br;q=0" br's own entry
// overrides the wildcard, which leaves gzip at 0.5. Uncompressed wins only when identity is listed
// with a higher quality: identity at 1 beats gzip at 0.5, yet at 0.5 each gzip is chosen, and with
// identity unlisted even gzip at 0.1 is.
TEST(ContentCoding, ChoosesByQualityThenOurOrder) {
  const struct {
    const char* header; // nullptr: no header
    std::span<const std::string_view> available;
    const char* chosen;
  } cases[] = {
      {nullptr, kBoth, ""},
      {"", kBoth, ""},
      {"gzip, deflate, br", kBoth, "br"},
      {"gzip, deflate", kBoth, "gzip"},
      {"br", kGzipOnly, ""},
      {"gzip;q=1.0, br;q=0.8", kBoth, "gzip"},
      {"br;q=0.5, gzip;q=0.5", kBoth, "br"},
      {"GZIP", kBoth, "gzip"},
      {"x-gzip", kBoth, "gzip"},
      {" gzip ; q=0.3 ,br ; Q=0.2", kBoth, "gzip"},
      {"br;q=0, gzip", kBoth, "gzip"},
      {"br;q=0, gzip;q=0", kBoth, ""},
      {"br;q=0.000", kBoth, ""},
      {"*", kBoth, "br"},
      {"*;q=0.5, br;q=0", kBoth, "gzip"},
      {"*;q=0", kBoth, ""},
      {"identity", kBoth, ""},
      {"identity;q=1, gzip;q=0.5", kBoth, ""},
      {"identity;q=0.5, gzip;q=0.5", kBoth, "gzip"},
      {"gzip;q=0.1", kBoth, "gzip"},
      {"identity;q=0", kBoth, ""},
      // Malformed elements are skipped, the rest still count.
      {"br;q=2, gzip", kBoth, "gzip"},
      {"br;q=x, gzip;q=0.5", kBoth, "gzip"},
      {"br;level=9, gzip", kBoth, "gzip"},
      {"br;q=0.5555", kBoth, ""},
      {",,br,,", kBoth, "br"},
      {"compress, deflate", kBoth, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header ? c.header : "(no header)");
    // A missing header travels as empty text plus a false flag, because a string made from a null
    // pointer is undefined behaviour.
    EXPECT_EQ(chooseCoding(c.header ? c.header : "", c.header != nullptr, c.available), c.chosen);
  }
}

TEST(ContentCoding, PackKeepsCompressedFormsBesideTheirFiles) {
  // A compressed form is named .encoded/, the coding, then the file's own path:
  // ".encoded/gzip/a/b.js" is the gzip form of "a/b.js".
  const std::string pack = test::makePack({{".encoded/br/index.html", "BR<p>"},
                                           {".encoded/gzip/a/b.js", "GZb"},
                                           {"a/b.js", "b"},
                                           {"index.html", "<p>"}});
  const WebRoot root = WebRoot::mount(pack);
  // Four entries go in but two are counted: compressed forms are not files of their own.
  EXPECT_EQ(root.fileCount(), 2u);
  EXPECT_EQ(root.encoded("index.html", "br"), "BR<p>");
  // A coding the file lacks gives nullopt, not the br form or the plain bytes.
  EXPECT_EQ(root.encoded("index.html", "gzip"), std::nullopt);
  EXPECT_EQ(root.encoded("a/b.js", "gzip"), "GZb");
  EXPECT_TRUE(root.hasEncodings("a/b.js"));
  EXPECT_FALSE(root.hasEncodings("a"));
  // The directory, a coding's directory and a form itself must all look absent to a plain lookup.
  for (const char* hidden : {".encoded", ".encoded/br", ".encoded/br/index.html"}) {
    EXPECT_EQ(root.lookup(hidden), WebRoot::Kind::Missing) << hidden;
  }

  const struct {
    const char* what;
    std::string pack;
  } refused[] = {
      {"form of no file", test::makePack({{".encoded/br/x.js", "x"}, {"index.html", ""}})},
      {"no coding", test::makePack({{".encoded//index.html", "x"}, {"index.html", ""}})},
      {"no file name", test::makePack({{".encoded/br", "x"}, {"index.html", ""}})},
      {"named twice",
       test::makePack(
           {{".encoded/br/index.html", "x"}, {".encoded/br/index.html", "y"}, {"index.html", ""}})},
  };
  // Each pack holds an index.html, so it is the .encoded entry that makes the mount throw.
  for (const auto& c : refused) EXPECT_THROW(WebRoot::mount(c.pack), MountError) << c.what;
}

// Calls the router directly, with no socket between, on a small pack that covers three cases: the
// page has both codings, core.wasm has gzip alone and crypt.webp has none.
class CompressedRoute : public ::testing::Test {
protected:
  HttpReply request(const char* method, const char* target, const char* acceptEncoding,
                    const char* range = "") const {
    HttpRequest request{method, target, range, false, ""};
    // Text and flag are set together; a null argument stands for a request without the header,
    // which differs from an empty one.
    if (acceptEncoding) {
      request.acceptEncoding = acceptEncoding;
      request.hasAcceptEncoding = true;
    }
    return router.handle(request);
  }

  // Members are built in the order declared, and each of pack, root and router is made from those
  // above it, so this order must stay.
  const std::string kPage = "<!doctype html><p>the page</p>";
  const std::string pack = test::makePack({
      {"index.html", kPage},
      {".encoded/br/index.html", "BR-page"},
      {".encoded/gzip/index.html", "GZ-page"},
      {"assets/core.wasm", "0123456789"},
      {".encoded/gzip/assets/core.wasm", "GZ-core"},
      {"maps/crypt.webp", "RIFF-WEBP"},
  });
  const WebRoot root = WebRoot::mount(pack);
  Hub hub;
  const Router router{root, hub, "7847", [] { return std::nullopt; }};
};

TEST_F(CompressedRoute, RepliesInTheChosenCodingWithVary) {
  const struct {
    const char* method;
    const char* target;
    const char* accept;
    // With the 10-byte core.wasm, "bytes=-3" means the last three bytes, 7 to 9. "bytes=10-"
    // starts past the last index, 9, and gets 416. The malformed "bytes=abc" gets the whole file,
    // but still uncompressed although gzip is accepted.
    const char* range;
    unsigned status;
    const char* encoding; // Content-Encoding, "" for none
    const char* vary;
    std::string body;
    const char* contentRange;
  } cases[] = {
      {"GET", "/", "gzip, deflate, br", "", 200, "br", "Accept-Encoding", "BR-page", ""},
      {"GET", "/", "gzip", "", 200, "gzip", "Accept-Encoding", "GZ-page", ""},
      {"GET", "/", nullptr, "", 200, "", "Accept-Encoding", kPage, ""},
      {"GET", "/", "br;q=0, gzip;q=0", "", 200, "", "Accept-Encoding", kPage, ""},
      {"GET", "/play/anything", "br", "", 200, "br", "Accept-Encoding", "BR-page", ""},
      {"BREW", "/maps/", "gzip", "", 200, "gzip", "Accept-Encoding", "GZ-page", ""},
      {"HEAD", "/", "br", "", 200, "br", "Accept-Encoding", "BR-page", ""},
      {"GET", "/assets/core.wasm", "gzip, deflate, br", "", 200, "gzip", "Accept-Encoding",
       "GZ-core", ""},
      {"GET", "/assets/core.wasm", "br", "", 200, "", "Accept-Encoding", "0123456789", ""},
      // Ranges count in the file as it is, whatever the browser accepts.
      {"GET", "/assets/core.wasm", "gzip", "bytes=2-4", 206, "", "Accept-Encoding", "234",
       "bytes 2-4/10"},
      {"HEAD", "/assets/core.wasm", "gzip", "bytes=-3", 206, "", "Accept-Encoding", "789",
       "bytes 7-9/10"},
      {"GET", "/assets/core.wasm", "gzip", "bytes=10-", 416, "", "Accept-Encoding", "",
       "bytes */10"},
      {"GET", "/assets/core.wasm", "gzip", "bytes=abc", 200, "", "Accept-Encoding", "0123456789",
       ""},
      // A file with no compressed form varies by nothing.
      {"GET", "/maps/crypt.webp", "gzip, br", "", 200, "", "", "RIFF-WEBP", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.target + " [" + (c.accept ? c.accept : "-") +
                 "] " + c.range);
    const HttpReply reply = request(c.method, c.target, c.accept, c.range);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.header("Content-Encoding"), c.encoding);
    EXPECT_EQ(reply.header("Vary"), c.vary);
    if (c.status != 416) {
      EXPECT_EQ(reply.content(), c.body); // its length goes out as Content-Length
    }
    EXPECT_EQ(reply.header("Content-Range"), c.contentRange);
    // A HEAD reply still holds the full content, checked above, and only this flag marks it as one
    // to send without a body.
    EXPECT_EQ(reply.headOnly, std::string_view(c.method) == "HEAD");
  }
}

// Compression changes the body and adds its two headers; every other header stays as it is for
// the file as it is, with no caching headers.
TEST_F(CompressedRoute, OtherHeadersAsForThePlainFile) {
  for (const char* target : {"/", "/assets/core.wasm"}) {
    SCOPED_TRACE(target);
    HttpReply plain = request("GET", target, nullptr);
    HttpReply packed = request("GET", target, "gzip");
    // Guards the comparison below, which would prove nothing if both replies were plain.
    EXPECT_NE(packed.content(), plain.content());
    EXPECT_EQ(packed.header("Content-Encoding"), "gzip");
    // Vary stays, since the plain reply carries it too: it depends on the file having compressed
    // forms, not on the coding chosen.
    packed.removeHeader("Content-Encoding");
    // The two bodies differ in length, so this equality also needs Content-Length to stay out of
    // these headers.
    EXPECT_EQ(packed.headers, plain.headers);
    for (const char* name : {"Cache-Control", "ETag", "Last-Modified", "Expires"}) {
      EXPECT_EQ(packed.header(name), "") << name;
    }
    EXPECT_EQ(packed.header("Accept-Ranges"), "bytes");
  }
}

} // namespace
} // namespace belvane
