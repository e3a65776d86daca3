// Mounting the packed web root: the tree it yields, and packs it refuses.
#include "host/web_root.hpp"
#include "test_pack.hpp"

#include <gtest/gtest.h>

namespace belvane {
namespace {

// The pack names files only, so each folder expected here has to be derived from a file's path,
// including the intermediate "__norvik".
TEST(WebRoot, MountsFilesAndFolders) {
  const std::string pack = test::makePack(
      {{"index.html", "<p>"}, {"maps/crypt.jpg", "JPG"}, {"__norvik/install/styles.css", "x"}});
  const WebRoot root = WebRoot::mount(pack);
  EXPECT_EQ(root.fileCount(), 3u);
  // Lookups match a path exactly as written and do not normalise it. "maps/../index.html" is
  // Missing although it would resolve to a mounted file, and "." is the one spelling of the root.
  const struct {
    const char* path;
    WebRoot::Kind kind;
  } cases[] = {
      {".", WebRoot::Kind::Folder},
      {"index.html", WebRoot::Kind::File},
      {"maps", WebRoot::Kind::Folder},
      {"maps/crypt.jpg", WebRoot::Kind::File},
      {"__norvik", WebRoot::Kind::Folder},
      {"__norvik/install", WebRoot::Kind::Folder},
      {"maps/", WebRoot::Kind::Missing},
      {"/maps", WebRoot::Kind::Missing},
      {"maps//crypt.jpg", WebRoot::Kind::Missing},
      {"maps/./crypt.jpg", WebRoot::Kind::Missing},
      {"maps/../index.html", WebRoot::Kind::Missing},
      {"", WebRoot::Kind::Missing},
      {"map", WebRoot::Kind::Missing},
      {"maps/crypt", WebRoot::Kind::Missing},
  };
  for (const auto& c : cases) EXPECT_EQ(root.lookup(c.path), c.kind) << c.path;
  EXPECT_EQ(root.file("maps/crypt.jpg"), "JPG");
}

TEST(WebRoot, RefusesMalformedPacks) {
  const std::string good = test::makePack({{"index.html", "page"}});
  std::string wrongCount = good;
  // Byte 8 is the low byte of the little-endian file count that follows the 8-byte magic. The pack
  // now announces two files but holds one.
  wrongCount[8] = 2;
  // The cases with a bad path also carry an index.html, so its absence cannot be the reason for
  // the refusal. A name used as both file and folder is tried in both orders, because the clash
  // must be found whichever entry comes first.
  const struct {
    const char* what;
    std::string pack;
  } cases[] = {
      {"empty", ""},
      {"bad magic", std::string("BVWEB2\0\0", 8) + good.substr(8)},
      {"count missing", good.substr(0, 10)},
      {"data cut short", good.substr(0, good.size() - 1)},
      {"trailing bytes", good + "x"},
      {"more files announced", wrongCount},
      {"no index.html", test::makePack({{"other.html", "x"}})},
      {"parent element", test::makePack({{"index.html", ""}, {"../x", ""}})},
      {"absolute path", test::makePack({{"index.html", ""}, {"/x", ""}})},
      {"empty element", test::makePack({{"index.html", ""}, {"a//b", ""}})},
      {"dot path", test::makePack({{"index.html", ""}, {".", ""}})},
      {"named twice", test::makePack({{"index.html", ""}, {"index.html", ""}})},
      {"file used as folder", test::makePack({{"index.html", ""}, {"a", ""}, {"a/b", ""}})},
      {"folder used as file", test::makePack({{"index.html", ""}, {"a/b", ""}, {"a", ""}})},
  };
  for (const auto& c : cases) EXPECT_THROW(WebRoot::mount(c.pack), MountError) << c.what;
}

} // namespace
} // namespace belvane
