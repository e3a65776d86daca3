// Belvane's host: serves the game's web root to the browsers of the local network and brokers
// online matches. main only wires the start-up order; a fatal error logs its text and exits 1.
#include "host/browser.hpp"
#include "host/http_server.hpp"
#include "host/hub.hpp"
#include "host/log.hpp"
#include "host/router.hpp"
#include "host/web_pack_blob.hpp"
#include "host/web_root.hpp"

#include <exception>
#include <string>
#include <thread>

namespace {

constexpr unsigned short kPort = 7847;
const std::string kPortText = "7847";
const std::string kLocalUrl = "http://127.0.0.1:" + kPortText + "/";

unsigned serverThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores < 2 ? 2 : (cores > 4 ? 4 : cores);
}

} // namespace

int main() {
  using namespace belvane;
  try {
    const WebRoot root = WebRoot::mount(embeddedWebPack());
    Hub hub;
    const Router router(root, hub, kPortText);
    HttpServer server(router, serverThreads());
    server.listen("0.0.0.0", kPort);
    logLine("Belvane " + kLocalUrl);
    openBrowser(kLocalUrl);
    logLine(server.serve());
  } catch (const std::exception& e) {
    logLine(e.what());
  }
  return 1;
}
