/*
 * Finds and edits reply headers by name without regard to case, and turns a reply into a
 * plain-text error.
 */
#include "host/http_message.hpp"

#include <algorithm>
#include <cctype>

namespace belvane {

namespace {

// The size check comes first because std::equal takes no end for b.
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

} // namespace

// The view points into headers, so changing them may invalidate it.
std::string_view HttpReply::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (sameName(key, name)) return value;
  }
  return {};
}

// A replaced header keeps its place and its first spelling.
void HttpReply::setHeader(std::string_view name, std::string_view value) {
  for (auto& [key, old] : headers) {
    if (sameName(key, name)) {
      old = std::string(value);
      return;
    }
  }
  headers.emplace_back(std::string(name), std::string(value));
}

void HttpReply::removeHeader(std::string_view name) {
  std::erase_if(headers, [&](const auto& field) { return sameName(field.first, name); });
}

void setPlainError(HttpReply& reply, unsigned status, std::string_view text) {
  reply.status = status;
  // A length set for the earlier body would not match the new text.
  reply.removeHeader("Content-Length");
  reply.setHeader("Content-Type", "text/plain; charset=utf-8");
  reply.setHeader("X-Content-Type-Options", "nosniff");
  // While this is true, content() returns fileBody and ignores body.
  reply.fromFile = false;
  reply.fileBody = {};
  reply.body = std::string(text);
  reply.body += '\n';
}

} // namespace belvane
