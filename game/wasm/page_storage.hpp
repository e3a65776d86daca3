#pragma once
// Storage over the page's own store: a JS object with get(key) → string | null and
// set(key, text) → boolean (the page absorbs localStorage's failures there).
#include "game/model/storage.hpp"

#include <emscripten/val.h>

namespace belvane {

class PageStorage final : public Storage {
public:
  explicit PageStorage(emscripten::val store) : store_(std::move(store)) {}

  StorageRead get(std::string_view key) override {
    const emscripten::val text = store_.call<emscripten::val>("get", std::string(key));
    if (text.isNull() || text.isUndefined()) return {};
    return {StorageRead::Status::found, text.as<std::string>()};
  }

  bool set(std::string_view key, std::string_view text) override {
    return store_.call<bool>("set", std::string(key), std::string(text));
  }

private:
  emscripten::val store_;
};

} // namespace belvane
