// The host's logger: one line per message on standard error, prefixed with the local date and
// time. Safe to call from any thread.
#pragma once

#include <string_view>

namespace belvane {

void logLine(std::string_view message);

} // namespace belvane
