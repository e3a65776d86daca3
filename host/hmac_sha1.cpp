/*
 * Hashes bytes with SHA-1, builds a keyed digest on top of that, and encodes bytes as base64 text.
 * sha1 pads its input to whole blocks and feeds them in order to compress, which folds each into
 * five running words; hmacSha1 is two nested sha1 calls. No state outlives a call.
 */
#include "host/hmac_sha1.hpp"

#include <vector>

namespace belvane {

namespace {

// bits must stay within 1 to 31: at 0 the right shift would be by 32, which is undefined.
std::uint32_t rotl(std::uint32_t value, int bits) {
  return (value << bits) | (value >> (32 - bits));
}

// Updates h in place and reads exactly 64 bytes from block, so the caller must pad first.
void compress(std::array<std::uint32_t, 5>& h, const std::uint8_t* block) {
  std::array<std::uint32_t, 80> w{};
  for (int i = 0; i < 16; ++i) {
    // Bytes are read big-endian whatever the machine's order; widening before the shift keeps a
    // high byte out of the sign bit of int.
    w[std::size_t(i)] = std::uint32_t(block[4 * i]) << 24 | std::uint32_t(block[4 * i + 1]) << 16 |
                        std::uint32_t(block[4 * i + 2]) << 8 | std::uint32_t(block[4 * i + 3]);
  }
  for (std::size_t i = 16; i < 80; ++i) w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
  for (std::size_t i = 0; i < 80; ++i) {
    std::uint32_t f = 0, k = 0;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    const std::uint32_t next = rotl(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = rotl(b, 30);
    b = a;
    a = next;
  }
  // Adding to the old words, not replacing them, chains this block to those before it.
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
}

constexpr std::size_t kBlock = 64; // bytes per SHA-1 block

} // namespace

Sha1Digest sha1(std::string_view data) {
  std::array<std::uint32_t, 5> h{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::vector<std::uint8_t> message(data.begin(), data.end());
  const std::uint64_t bits = std::uint64_t(data.size()) * 8;
  // The last 8 bytes of the final block hold the bit length. 55 bytes of data plus this marker
  // make 56 and fit one block; 56 bytes make 57, so zeros run to 120 and a second block is used.
  message.push_back(0x80);
  while (message.size() % kBlock != kBlock - 8) message.push_back(0);
  for (int shift = 56; shift >= 0; shift -= 8) message.push_back(std::uint8_t(bits >> shift));
  for (std::size_t at = 0; at < message.size(); at += kBlock) compress(h, message.data() + at);
  Sha1Digest out{};
  for (std::size_t i = 0; i < 5; ++i) {
    for (std::size_t j = 0; j < 4; ++j) out[4 * i + j] = std::uint8_t(h[i] >> (24 - 8 * j));
  }
  return out;
}

Sha1Digest hmacSha1(std::string_view key, std::string_view message) {
  std::string block(kBlock, '\0');
  // A key of exactly 64 bytes is used as it is; a longer one shrinks to its 20-byte digest, and
  // zeros fill the rest.
  if (key.size() > kBlock) {
    const Sha1Digest hashed = sha1(key);
    std::copy(hashed.begin(), hashed.end(), block.begin());
  } else {
    std::copy(key.begin(), key.end(), block.begin());
  }
  std::string inner(kBlock, '\0'), outer(kBlock, '\0');
  for (std::size_t i = 0; i < kBlock; ++i) {
    inner[i] = char(block[i] ^ 0x36);
    outer[i] = char(block[i] ^ 0x5c);
  }
  const Sha1Digest innerHash = sha1(inner.append(message));
  return sha1(outer.append(innerHash.begin(), innerHash.end()));
}

std::string base64(const std::uint8_t* data, std::size_t size) {
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t at = 0; at < size; at += 3) {
    // Absent bytes count as zero and become '=' below: the single byte 0x4D gives indexes 19 and
    // 16, hence "TQ==".
    const std::uint32_t chunk = std::uint32_t(data[at]) << 16 |
                                (at + 1 < size ? std::uint32_t(data[at + 1]) << 8 : 0) |
                                (at + 2 < size ? std::uint32_t(data[at + 2]) : 0);
    out += alphabet[chunk >> 18 & 63];
    out += alphabet[chunk >> 12 & 63];
    out += at + 1 < size ? alphabet[chunk >> 6 & 63] : '=';
    out += at + 2 < size ? alphabet[chunk & 63] : '=';
  }
  return out;
}

} // namespace belvane
