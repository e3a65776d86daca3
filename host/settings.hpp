// The host's settings, read once at start from the command line and the environment: the port
// it listens on, the ICE servers its pages use and the TURN servers' shared secret
// (ice_servers.hpp), and its limits (limits.hpp, "--limit NAME=VALUE", any number of times). A
// flag wins over its
// environment variable; a value that does not parse stops the start with a SettingsError whose text
// names the setting and what it takes, so a typo never starts a host on a port the user did not ask
// for.
#pragma once

#include "host/ice_servers.hpp"
#include "host/limits.hpp"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace belvane {

struct HostSettings {
  static constexpr unsigned short kDefaultPort = 7847;
  unsigned short port = kDefaultPort;        // TCP port on all IPv4 interfaces; 0: any free port
  std::optional<std::vector<IceServer>> ice; // nullopt: the pages keep their own list
  std::string turnSecret; // signs time-limited TURN credentials; empty: none given
  Limits limits;
};

class SettingsError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Value of an environment variable, nullopt when it is not set.
using Environment = std::function<std::optional<std::string>(std::string_view name)>;

// The process's own environment.
std::optional<std::string> processEnvironment(std::string_view name);

// args: the command line without the program name: "--port N", "--ice LIST",
// "--turn-secret SECRET", each also as "--flag=value"; the variables BELVANE_PORT, BELVANE_ICE
// and BELVANE_TURN_SECRET. Throws SettingsError.
HostSettings readSettings(const std::vector<std::string>& args, const Environment& environment);

// A port number in plain decimal digits, 0 to 65535; throws SettingsError naming `source`.
unsigned short parsePort(std::string_view text, std::string_view source);

} // namespace belvane
