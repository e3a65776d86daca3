#include "host/content_coding.hpp"

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace belvane {

namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A qvalue in thousandths: "0", "0.5", "1", "1.000"; nullopt when malformed.
std::optional<int> qValue(std::string_view text) {
  if (text.empty() || (text[0] != '0' && text[0] != '1')) return std::nullopt;
  int value = (text[0] - '0') * 1000;
  if (text.size() == 1) return value;
  if (text[1] != '.' || text.size() > 5) return std::nullopt;
  int scale = 100;
  for (const char c : text.substr(2)) {
    if (c < '0' || c > '9') return std::nullopt;
    value += (c - '0') * scale;
    scale /= 10;
  }
  return value > 1000 ? std::nullopt : std::optional<int>(value);
}

} // namespace

std::string_view chooseCoding(std::string_view acceptEncoding, bool headerPresent,
                              std::span<const std::string_view> available) {
  if (!headerPresent) return "";
  // The weights the header gives, in thousandths; -1 where it names nothing.
  int star = -1;
  int identity = -1;
  std::vector<int> named(available.size(), -1);
  std::size_t start = 0;
  while (start <= acceptEncoding.size()) {
    std::size_t comma = acceptEncoding.find(',', start);
    if (comma == std::string_view::npos) comma = acceptEncoding.size();
    const std::string_view element = trim(acceptEncoding.substr(start, comma - start));
    start = comma + 1;
    if (element.empty()) continue;
    const std::size_t semicolon = element.find(';');
    std::string coding = lower(trim(element.substr(0, semicolon)));
    if (coding == "x-gzip") coding = "gzip";
    int q = 1000;
    if (semicolon != std::string_view::npos) {
      const std::string params = lower(trim(element.substr(semicolon + 1)));
      if (!params.starts_with("q=")) continue; // a parameter we do not know: skip the element
      const auto parsed = qValue(trim(std::string_view(params).substr(2)));
      if (!parsed) continue;
      q = *parsed;
    }
    if (coding == "*") {
      star = q;
    } else if (coding == "identity") {
      identity = q;
    } else {
      for (std::size_t i = 0; i < available.size(); ++i) {
        if (coding == available[i]) named[i] = q;
      }
    }
  }
  // Identity not named weighs the least there is (1), so that any accepted coding beats it.
  int bestWeight = identity >= 0 ? identity : (star == 0 ? 0 : 1);
  std::string_view best;
  for (std::size_t i = available.size(); i-- > 0;) {
    const int weight = named[i] >= 0 ? named[i] : star;
    // Later codings are tried first so that, on equal weights, the earlier one wins; a coding
    // wins over identity on equal weight, since it is what the file is compressed for.
    if (weight > 0 && weight >= bestWeight) {
      bestWeight = weight;
      best = available[i];
    }
  }
  return best;
}

} // namespace belvane
