/*
 * Indexes a packed file tree and answers path lookups from it. mount reads the entries in one pass
 * through PackReader, which checks each read against the end of the pack, and sorts them into
 * plain files, the folders their paths imply, and compressed forms. The compressed forms are
 * matched to their files only after the pass, when the whole tree is known. The lookups then just
 * search these maps; paths are copied into them, while contents remain views into the pack.
 */
#include "host/web_root.hpp"

#include <algorithm>
#include <cstdint>

namespace belvane {

namespace {

// The explicit length keeps the two trailing NULs, at which a view built from the bare literal
// would stop.
constexpr std::string_view kMagic{"BVWEB1\0\0", 8};
constexpr std::string_view kEncodedFolder = ".encoded/";

class PackReader {
public:
  explicit PackReader(std::string_view data) : data_(data) {}

  std::uint32_t u32() {
    const std::string_view raw = bytes(4);
    std::uint32_t value = 0;
    // Starts at the last byte because it is the highest: 01 02 00 00 reads as 0x0201, which is
    // 513.
    for (int k = 3; k >= 0; --k) value = (value << 8) | static_cast<unsigned char>(raw[k]);
    return value;
  }
  std::string_view bytes(std::size_t n) {
    // at_ stays within the size, so the subtraction cannot wrap, whereas at_ + n could overflow
    // for a huge n.
    if (data_.size() - at_ < n) throw MountError("web root pack is truncated");
    const std::string_view out = data_.substr(at_, n);
    at_ += n;
    return out;
  }
  bool done() const { return at_ == data_.size(); }

private:
  std::string_view data_;
  std::size_t at_ = 0;
};

} // namespace

bool WebRoot::validPath(std::string_view path) {
  if (path == ".") return true;
  if (path.empty()) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    // Without a further slash the count is still larger than what remains, and substr cuts it to
    // the end. For "a/" the next round gets an empty element and the path is refused.
    const std::string_view element = path.substr(start, slash - start);
    if (element.empty() || element == "." || element == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

WebRoot WebRoot::mount(std::string_view pack) {
  PackReader reader(pack);
  if (reader.bytes(kMagic.size()) != kMagic) throw MountError("web root pack has a bad header");
  WebRoot root;
  // The root is entered by hand because entries name files only; this is what makes lookup(".") a
  // Folder.
  root.folders_.insert(".");
  const std::uint32_t count = reader.u32();
  std::map<std::string, std::string_view> encodings; // ".encoded/..." path -> bytes
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t pathLength = reader.u32();
    const std::uint32_t dataLength = reader.u32();
    const std::string path(reader.bytes(pathLength));
    const std::string_view data = reader.bytes(dataLength);
    // Set aside for now, since the file a compressed form belongs to may come later in the pack.
    if (path.starts_with(kEncodedFolder)) {
      if (!encodings.emplace(path, data).second) {
        throw MountError("web root pack names a path twice: " + path);
      }
      continue;
    }
    if (path == "." || !validPath(path)) throw MountError("web root pack has a bad path: " + path);
    if (root.files_.contains(path) || root.folders_.contains(path)) {
      throw MountError("web root pack names a path twice: " + path);
    }
    // Enters each leading folder: "a/b/c.png" adds "a" and "a/b". A file that claims the name of a
    // known folder is caught by the check above, so both orders of the clash are refused.
    for (std::size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
      const std::string folder = path.substr(0, slash);
      if (root.files_.contains(folder)) {
        throw MountError("web root pack uses a file as a folder: " + folder);
      }
      root.folders_.insert(folder);
    }
    root.files_.emplace(path, data);
  }
  if (!reader.done()) throw MountError("web root pack has trailing bytes");
  // Each compressed form belongs to a file of the tree.
  for (const auto& [path, data] : encodings) {
    const std::string_view rest = std::string_view(path).substr(kEncodedFolder.size());
    const std::size_t slash = rest.find('/');
    // From ".encoded/br/maps/x.png" rest is "br/maps/x.png", which splits into the coding "br" and
    // the file "maps/x.png".
    const std::string_view file = slash == std::string_view::npos ? "" : rest.substr(slash + 1);
    if (slash == 0 || file.empty() || !root.files_.contains(file)) {
      throw MountError("web root pack has a compressed form of no file: " + path);
    }
    root.encoded_[std::string(rest.substr(0, slash))].emplace(file, data);
  }
  if (!root.files_.contains(std::string_view("index.html"))) {
    throw MountError("web root has no index.html");
  }
  return root;
}

WebRoot::Kind WebRoot::lookup(std::string_view path) const {
  if (!validPath(path)) return Kind::Missing;
  if (files_.find(path) != files_.end()) return Kind::File;
  if (folders_.find(path) != folders_.end()) return Kind::Folder;
  return Kind::Missing;
}

// An empty view can mean a missing path or an empty file; lookup tells the two apart.
std::string_view WebRoot::file(std::string_view path) const {
  const auto found = files_.find(path);
  return found == files_.end() ? std::string_view() : found->second;
}

std::optional<std::string_view> WebRoot::encoded(std::string_view path,
                                                 std::string_view coding) const {
  const auto forms = encoded_.find(coding);
  if (forms == encoded_.end()) return std::nullopt;
  const auto found = forms->second.find(path);
  if (found == forms->second.end()) return std::nullopt;
  return found->second;
}

bool WebRoot::hasEncodings(std::string_view path) const {
  return std::any_of(encoded_.begin(), encoded_.end(),
                     [&](const auto& forms) { return forms.second.contains(path); });
}

} // namespace belvane
