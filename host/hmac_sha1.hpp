// HMAC-SHA1 and base64, for the time-limited TURN credentials of the host's ICE setting: a TURN
// server that shares a secret with the host (coturn's "use-auth-secret") takes as password the
// base64 of HMAC-SHA1(secret, user name), so the host signs each page's user name with it.
// Small and self-contained, since the host carries no cryptography library.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace belvane {

using Sha1Digest = std::array<std::uint8_t, 20>;

Sha1Digest sha1(std::string_view data);

// RFC 2104 with SHA-1.
Sha1Digest hmacSha1(std::string_view key, std::string_view message);

// Standard base64 with padding.
std::string base64(const std::uint8_t* data, std::size_t size);

} // namespace belvane
