/*
 * Collects the flags first, then settles each setting from its flag or, failing that, its
 * variable. Limits are the exception: they are applied as the loop meets them, so a later one
 * overrides an earlier one of the same name. The secret must be settled before the ICE list,
 * because parsing the list depends on whether one was given. The last check needs both, and
 * refuses a secret that no listed server uses.
 */
#include "host/settings.hpp"

#include <algorithm>
#include <cstdlib>

namespace belvane {

namespace {

constexpr std::string_view kPortFlag = "--port";
constexpr std::string_view kPortVariable = "BELVANE_PORT";
constexpr std::string_view kIceFlag = "--ice";
constexpr std::string_view kIceVariable = "BELVANE_ICE";
constexpr std::string_view kLimitFlag = "--limit";
constexpr std::string_view kSecretFlag = "--turn-secret";
constexpr std::string_view kSecretVariable = "BELVANE_TURN_SECRET";
constexpr std::string_view kUsage = "usage: belvane [--port N] [--ice SERVER,...] "
                                    "[--turn-secret SECRET] [--limit NAME=VALUE ...]";

// The value of a flag given as "--flag value" or "--flag=value"; advances i past what it used.
std::optional<std::string> flagValue(const std::vector<std::string>& args, std::size_t& i,
                                     std::string_view flag) {
  const std::string_view arg = args[i];
  if (arg == flag) {
    if (i + 1 >= args.size()) throw SettingsError(std::string(flag) + " needs a value");
    // The value is taken as it stands, even when it looks like another flag.
    i += 2;
    return args[i - 1];
  }
  // The "=" test keeps longer names apart: "--portable=1" starts with "--port", but the next
  // character is "a", so it does not match.
  if (arg.size() > flag.size() && arg.starts_with(flag) && arg[flag.size()] == '=') {
    i += 1;
    return std::string(arg.substr(flag.size() + 1));
  }
  return std::nullopt;
}

} // namespace

std::optional<std::string> processEnvironment(std::string_view name) {
  // getenv needs a terminated string, which a string_view does not promise, hence the copy.
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

unsigned short parsePort(std::string_view text, std::string_view source) {
  const auto bad = [&] {
    return SettingsError("bad port \"" + std::string(text) + "\" from " + std::string(source) +
                         ": give a whole number from 0 to 65535 (0 picks any free port)");
  };
  // Five digits give at most 99999, so the sum cannot overflow before the range check. "08080"
  // passes as 8080; "65536" fails only at that last check.
  if (text.empty() || text.size() > 5) throw bad();
  unsigned value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') throw bad();
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 65535) throw bad();
  return static_cast<unsigned short>(value);
}

HostSettings readSettings(const std::vector<std::string>& args, const Environment& environment) {
  HostSettings settings;
  std::optional<std::string> portFlag;
  std::optional<std::string> iceFlag;
  std::optional<std::string> secretFlag;
  // The header has no increment: flagValue moves i by one or two on a match and leaves it alone
  // otherwise, and an argument no flag matches throws.
  for (std::size_t i = 0; i < args.size();) {
    if (auto port = flagValue(args, i, kPortFlag)) {
      portFlag = std::move(port);
    } else if (auto ice = flagValue(args, i, kIceFlag)) {
      iceFlag = std::move(ice);
    } else if (auto limit = flagValue(args, i, kLimitFlag)) {
      // "--limit=rooms=10" arrives here as "rooms=10", since flagValue cut at the first "=". A
      // missing "=" must be tested before the split, because npos + 1 wraps to 0.
      const std::size_t equals = limit->find('=');
      if (equals == std::string::npos ||
          !setLimit(settings.limits, std::string_view(*limit).substr(0, equals),
                    std::string_view(*limit).substr(equals + 1))) {
        throw SettingsError("bad --limit \"" + *limit +
                            "\": give NAME=VALUE, a positive whole number (seconds for times), "
                            "NAME one of " +
                            limitNames());
      }
    } else if (auto secret = flagValue(args, i, kSecretFlag)) {
      secretFlag = std::move(secret);
    } else {
      // Only the name before any "=": a mistyped flag may carry a secret.
      const std::string name = args[i].substr(0, args[i].find('='));
      throw SettingsError("unknown argument \"" + name + "\"; " + std::string(kUsage));
    }
  }
  // The variable is read only when the flag is absent, so a bad BELVANE_PORT does no harm beside a
  // good --port.
  if (portFlag) {
    settings.port = parsePort(*portFlag, kPortFlag);
  } else if (const auto variable = environment(kPortVariable)) {
    settings.port = parsePort(*variable, kPortVariable);
  }
  std::string_view secretSource = kSecretFlag;
  if (secretFlag) {
    settings.turnSecret = *secretFlag;
  } else if (const auto variable = environment(kSecretVariable)) {
    settings.turnSecret = *variable;
    secretSource = kSecretVariable;
  }
  // An empty turnSecret could mean none given or an empty one given, so presence is tracked
  // separately and an empty secret stops the start.
  const bool secretGiven = secretFlag.has_value() || environment(kSecretVariable).has_value();
  if (secretGiven && settings.turnSecret.empty()) {
    throw SettingsError("bad TURN secret from " + std::string(secretSource) + ": it is empty");
  }
  if (iceFlag) {
    settings.ice = parseIceServers(*iceFlag, kIceFlag, secretGiven);
  } else if (const auto variable = environment(kIceVariable)) {
    settings.ice = parseIceServers(*variable, kIceVariable, secretGiven);
  }
  // Without an ICE list this is false, so a secret given alone is refused too.
  const bool secretUsed =
      settings.ice && std::any_of(settings.ice->begin(), settings.ice->end(),
                                  [](const IceServer& server) { return server.timeLimited; });
  if (secretGiven && !secretUsed) {
    throw SettingsError(std::string(secretSource) +
                        " is given, but no TURN server of the ICE list (--ice, BELVANE_ICE) "
                        "takes it: list them as turn:HOST[:PORT], without USER:PASSWORD@");
  }
  return settings;
}

} // namespace belvane
