/*
 * Checks, reads and writes JSON directly as text, without building a tree of values. A private
 * Scanner walks the input and validates its grammar, and readJsonObject uses the Scanner's
 * positions to cut out member values as views into the caller's text. jsonStringValue decodes one
 * such literal, relying on the Scanner's check so that its loop can index escapes without testing
 * them again. The append functions go the other way and add HTML-safe output to a caller's string.
 * Encoding and decoding share utf8SequenceLength to find the bytes that need replacing.
 */
#include "host/json_text.hpp"

#include <vector>

namespace belvane {

namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Just the four characters JSON counts as white space; unlike std::isspace this takes no vertical
// tab or form feed and ignores the locale.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void appendUnicodeEscape(std::string& out, unsigned code) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xF];
}

// Packs six bits into each continuation byte: 0xE9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3
// A9. Surrogates are not checked here; jsonStringValue replaces them before calling.
void appendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Validating scanner over one JSON text; positions are byte offsets.
class Scanner {
public:
  explicit Scanner(std::string_view text) : s_(text) {}

  std::size_t pos() const { return i_; }
  void skipSpace() {
    while (i_ < s_.size() && isSpace(s_[i_])) ++i_;
  }
  bool at(char c) const { return i_ < s_.size() && s_[i_] == c; }
  bool take(char c) {
    if (!at(c)) return false;
    ++i_;
    return true;
  }

  // On success the position is just past the closing quote. Escapes and raw control characters are
  // checked, but not UTF-8, which is left to the decoding and writing functions.
  bool string() {
    if (!take('"')) return false;
    while (i_ < s_.size()) {
      // Without the unsigned cast, bytes from 0x80 up could be negative where char is signed and
      // would fail the control character test below.
      const auto c = static_cast<unsigned char>(s_[i_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') continue;
      if (i_ >= s_.size()) return false;
      const char e = s_[i_++];
      if (e == 'u') {
        for (int k = 0; k < 4; ++k) {
          if (i_ >= s_.size() || hexValue(s_[i_++]) < 0) return false;
        }
      } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
        return false;
      }
    }
    return false;
  }

  // Any JSON value; containers are walked with an explicit stack so depth costs no recursion.
  bool value() {
    // Holds the opening bracket of each container still unfinished, innermost last; it decides
    // which closer is accepted and whether a comma must be followed by a name.
    std::vector<char> open;
    for (;;) {
      skipSpace();
      bool ended = true;
      if (take('{')) {
        skipSpace();
        if (!take('}')) {
          open.push_back('{');
          if (!memberName()) return false;
          ended = false;
        }
      } else if (take('[')) {
        skipSpace();
        if (!take(']')) {
          open.push_back('[');
          ended = false;
        }
      } else if (!scalar()) {
        return false;
      }
      // A non-empty container was just opened, so the next turn reads its first element. For an
      // object, the name and colon are already consumed.
      if (!ended) continue;
      // A value ended: close containers until one wants another element.
      for (;;) {
        if (open.empty()) return true;
        skipSpace();
        if (take(',')) {
          if (open.back() == '{' && !memberName()) return false;
          // Back to the outer loop for the next element. In [1,] that turn meets the closing
          // bracket, which starts no value, so a trailing comma is rejected.
          break;
        }
        if (!take(open.back() == '{' ? '}' : ']')) return false;
        open.pop_back();
      }
    }
  }

  // A member name and its colon.
  bool memberName() {
    skipSpace();
    if (!string()) return false;
    skipSpace();
    return take(':');
  }

private:
  bool literal(std::string_view word) {
    if (s_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }

  bool digits() {
    const std::size_t start = i_;
    while (i_ < s_.size() && isDigit(s_[i_])) ++i_;
    return i_ > start;
  }

  bool number() {
    take('-');
    // A leading zero ends the integer part: in [01] the number stops after 0, and value() then
    // fails because 1 is neither a comma nor a closer.
    if (take('0')) {
    } else if (i_ < s_.size() && s_[i_] >= '1' && s_[i_] <= '9') {
      digits();
    } else {
      return false;
    }
    if (take('.') && !digits()) return false;
    if (at('e') || at('E')) {
      ++i_;
      if (!take('+')) take('-');
      if (!digits()) return false;
    }
    return true;
  }

  bool scalar() {
    if (at('"')) return string();
    if (at('t')) return literal("true");
    if (at('f')) return literal("false");
    if (at('n')) return literal("null");
    return number();
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

} // namespace

std::size_t utf8SequenceLength(std::string_view s) {
  if (s.empty()) return 0;
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned c0 = b(0);
  if (c0 < 0x80) return 1;
  std::size_t n = 0;
  unsigned lo = 0x80, hi = 0xBF; // bounds of the second byte
  // C0 and C1 are left out because they could only start overlong forms of ASCII. The narrowed
  // second-byte bounds do the same for longer forms: E0 80 80 fails since 80 is below A0.
  if (c0 >= 0xC2 && c0 <= 0xDF) {
    n = 2;
  } else if (c0 >= 0xE0 && c0 <= 0xEF) {
    n = 3;
    if (c0 == 0xE0) lo = 0xA0;
    if (c0 == 0xED) hi = 0x9F; // no surrogates
  } else if (c0 >= 0xF0 && c0 <= 0xF4) {
    n = 4;
    if (c0 == 0xF0) lo = 0x90;
    if (c0 == 0xF4) hi = 0x8F; // nothing above U+10FFFF
  } else {
    return 0;
  }
  // The length test must come first, as b(1) would otherwise read past the end of a truncated
  // sequence.
  if (s.size() < n || b(1) < lo || b(1) > hi) return 0;
  for (std::size_t k = 2; k < n; ++k) {
    if (b(k) < 0x80 || b(k) > 0xBF) return 0;
  }
  return n;
}

void appendJsonString(std::string& out, std::string_view s) {
  out += '"';
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '<':
      case '>':
      case '&':
        appendUnicodeEscape(out, c);
        break;
      default:
        if (c < 0x20) {
          appendUnicodeEscape(out, c);
        } else {
          out += static_cast<char>(c);
        }
      }
      ++i;
      continue;
    }
    const std::size_t n = utf8SequenceLength(s.substr(i));
    if (n == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    // U+2028 and U+2029 are E2 80 A8 and E2 80 A9. Masking the lowest bit matches both, and that
    // bit is then added to 0x2028 to pick the right one.
    if (n == 3 && c == 0xE2 && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(s[i + 2]) & 0xFE) == 0xA8) {
      appendUnicodeEscape(out, 0x2028u + (static_cast<unsigned char>(s[i + 2]) & 1u));
    } else {
      out.append(s.substr(i, n));
    }
    i += n;
  }
  out += '"';
}

// Relies on raw being valid JSON: quotes are merely toggled, and the HTML characters are escaped
// without asking for inString because they can occur only inside strings.
void appendCompactJson(std::string& out, std::string_view raw) {
  bool inString = false;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (!inString && isSpace(c)) continue;
    if (c == '<' || c == '>' || c == '&') {
      appendUnicodeEscape(out, static_cast<unsigned char>(c));
      continue;
    }
    if (static_cast<unsigned char>(c) == 0xE2 && i + 2 < raw.size() &&
        static_cast<unsigned char>(raw[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(raw[i + 2]) & 0xFE) == 0xA8) {
      appendUnicodeEscape(out, 0x2028u + (static_cast<unsigned char>(raw[i + 2]) & 1u));
      i += 2;
      continue;
    }
    out += c;
    if (inString && c == '\\' && i + 1 < raw.size()) {
      out += raw[++i]; // the escaped character cannot end the string
    } else if (c == '"') {
      inString = !inString;
    }
  }
}

// The member values are views into text, so text must outlive the result. Every early return after
// the opening brace leaves kind at Invalid, though members read so far stay in the map; check kind
// before using them.
JsonObjectText readJsonObject(std::string_view text) {
  JsonObjectText result;
  Scanner scan(text);
  scan.skipSpace();
  if (text.substr(scan.pos(), 4) == "null") {
    result.kind = JsonTopKind::Null;
    return result;
  }
  if (!scan.take('{')) return result;
  scan.skipSpace();
  if (!scan.take('}')) {
    for (;;) {
      scan.skipSpace();
      const std::size_t nameStart = scan.pos();
      if (!scan.memberName()) return result;
      const std::string_view nameRaw = text.substr(nameStart);
      scan.skipSpace();
      const std::size_t valueStart = scan.pos();
      if (!scan.value()) return result;
      const std::string_view valueRaw = text.substr(valueStart, scan.pos() - valueStart);
      // memberName validated the literal, so it decodes.
      Scanner nameScan(nameRaw);
      nameScan.string();
      result.members[*jsonStringValue(nameRaw.substr(0, nameScan.pos()))] = valueRaw;
      scan.skipSpace();
      if (scan.take('}')) break;
      if (!scan.take(',')) return result;
    }
  }
  result.kind = JsonTopKind::Object;
  return result;
}

std::optional<std::string> jsonStringValue(std::string_view raw) {
  Scanner scan(raw);
  if (!scan.string() || scan.pos() != raw.size()) return std::nullopt;
  std::string out;
  const std::string_view inner = raw.substr(1, raw.size() - 2);
  std::size_t i = 0;
  const auto hex4 = [&](std::size_t at) {
    unsigned v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = v * 16 + static_cast<unsigned>(hexValue(inner[at + k]));
    return v;
  };
  while (i < inner.size()) {
    const auto c = static_cast<unsigned char>(inner[i]);
    if (c == '\\') {
      const char e = inner[i + 1];
      i += 2;
      switch (e) {
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        unsigned code = hex4(i);
        i += 4;
        if (code >= 0xD800 && code < 0xDC00 && i + 6 <= inner.size() && inner[i] == '\\' &&
            inner[i + 1] == 'u') {
          const unsigned low = hex4(i + 2);
          if (low >= 0xDC00 && low < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            i += 6;
          }
        }
        if (code >= 0xD800 && code < 0xE000) code = 0xFFFD;
        appendUtf8(out, code);
        break;
      }
      default:
        out += e; // " \ /
      }
      continue;
    }
    const std::size_t n = utf8SequenceLength(inner.substr(i));
    if (n == 0) {
      out += kReplacement;
      ++i;
    } else {
      out.append(inner.substr(i, n));
      i += n;
    }
  }
  return out;
}

} // namespace belvane
