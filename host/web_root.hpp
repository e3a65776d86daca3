// The read-only file tree of the web root, mounted from the packed file that is compiled into the
// executable. Mounting only indexes the pack: file contents stay where they are and are served
// as views, so the pack must outlive the WebRoot. The build may add compressed forms of files
// under the reserved folder ".encoded/<coding>/<path>" (tools/web/encode.mjs); they are kept
// beside their file, never as files of the tree, so no request can name them.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

namespace belvane {

class MountError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class WebRoot {
public:
  enum class Kind { Missing, File, Folder };

  // Reads a pack ("BVWEB1\0\0", u32 count, then per file u32 path length, u32 data length, path,
  // data; little-endian). Throws MountError when the pack is malformed or has no index.html.
  static WebRoot mount(std::string_view pack);

  // A path relative to the root ("sprites/p1-run.png", "maps", "." for the root itself); paths
  // outside the tree's path form (leading or trailing "/", empty, "." or ".." elements) are
  // Missing.
  Kind lookup(std::string_view path) const;
  std::string_view file(std::string_view path) const; // contents of a File
  // The file's form in a content coding ("gzip", "br"); nullopt when the pack has none.
  std::optional<std::string_view> encoded(std::string_view path, std::string_view coding) const;
  bool hasEncodings(std::string_view path) const;
  std::size_t fileCount() const { return files_.size(); }

  // The path form of the tree: "." or "/"-separated elements, none empty, "." or "..".
  static bool validPath(std::string_view path);

private:
  std::map<std::string, std::string_view, std::less<>> files_;
  std::set<std::string, std::less<>> folders_;
  // coding -> file path -> its bytes in that coding
  std::map<std::string, std::map<std::string, std::string_view, std::less<>>, std::less<>> encoded_;
};

} // namespace belvane
