// Choosing the content coding of a reply from the request's Accept-Encoding header. The web root
// carries compressed forms of its text files and the core's .wasm, made at build time; this picks
// the one the browser prefers by its q-values, our own order (br, then gzip, then the file as it
// is) breaking ties. Nothing is compressed while serving.
#pragma once

#include <span>
#include <string_view>

namespace belvane {

// One of `available` (codings in our order of preference, such as {"br", "gzip"}), or "" for
// identity. `acceptEncoding` is the header's value; a request without the header gets identity.
// Codings are matched without regard to case, "x-gzip" counts as "gzip", "*" covers the codings
// the header does not name, and q=0 refuses. Identity is served when nothing else is acceptable,
// even where the header refuses it: a reply the client may not want beats none.
std::string_view chooseCoding(std::string_view acceptEncoding, bool headerPresent,
                              std::span<const std::string_view> available);

} // namespace belvane
