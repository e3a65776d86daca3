// Belvane's host: serves the game's web root to the browsers of the local network and brokers
// online matches. main only wires the start-up order; a fatal error logs its text and exits 1.
#include "host/browser.hpp"
#include "host/http_server.hpp"
#include "host/hub.hpp"
#include "host/log.hpp"
#include "host/router.hpp"
#include "host/settings.hpp"
#include "host/web_pack_blob.hpp"
#include "host/web_root.hpp"

#include <exception>
#include <string>
#include <thread>
#include <vector>

namespace {

unsigned serverThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores < 2 ? 2 : (cores > 4 ? 4 : cores);
}

} // namespace

int main(int argc, char** argv) {
  using namespace belvane;
  try {
    const std::vector<std::string> args(argc > 1 ? argv + 1 : argv, argc > 1 ? argv + argc : argv);
    const HostSettings settings = readSettings(args, processEnvironment);
    const WebRoot root = WebRoot::mount(embeddedWebPack());
    Hub hub(systemHubTime, settings.limits.hub);
    HttpServer server(serverThreads(), settings.limits.connections);
    // The port actually bound (the system's pick for 0) is the one every URL names.
    const std::string port = std::to_string(server.listen("0.0.0.0", settings.port));
    const Router router(root, hub, port, listInterfaces,
                        IceAnswer(settings.ice, settings.turnSecret));
    const std::string localUrl = "http://127.0.0.1:" + port + "/";
    logLine("Belvane " + localUrl);
    if (settings.ice) logLine("ICE servers for the pages: " + describeIceServers(*settings.ice));
    openBrowser(localUrl);
    logLine(server.serve(router));
  } catch (const std::exception& e) {
    logLine(e.what());
  }
  return 1;
}
