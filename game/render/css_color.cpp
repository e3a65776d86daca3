/*
 * Turns colour text into a Color without building any string. Hex forms go to hexColor; the others
 * are read with one cursor that parseCssColor hands to readNumber for red, green, blue and an
 * optional alpha, each call resuming where the last stopped.
 */
#include "game/render/css_color.hpp"

namespace belvane {
namespace {

// Reads one decimal number (sign, digits, fraction) at `pos`, skipping blanks and one comma.
bool readNumber(std::string_view text, std::size_t& pos, float& out) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == ',')) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
  float value = 0;
  bool any = false;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + float(text[pos++] - '0');
    any = true;
  }
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    float scale = 0.1f;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      value += scale * float(text[pos++] - '0');
      scale *= 0.1f;
      any = true;
    }
  }
  out = negative ? -value : value;
  // A lone sign or point gives false, since no digit was seen.
  return any;
}

} // namespace

Color parseCssColor(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (!text.empty() && text.front() == '#') return hexColor(text);
  std::size_t pos = 0;
  if (text.starts_with("rgba(")) {
    pos = 5;
  } else if (text.starts_with("rgb(")) {
    pos = 4;
  }
  Color c;
  // readNumber writes its output even when it fails, so a failed channel returns a fresh black,
  // not the half-filled c.
  if (!readNumber(text, pos, c.r) || !readNumber(text, pos, c.g) || !readNumber(text, pos, c.b)) {
    return {};
  }
  float alpha = 1;
  if (readNumber(text, pos, alpha)) c.a = alpha;
  return c;
}

} // namespace belvane
