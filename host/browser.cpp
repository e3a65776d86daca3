#include "host/browser.hpp"

#ifdef _WIN32

#include <windows.h>

namespace belvane {

void openBrowser(const std::string& url) {
  // cmd's "start" hands the URL to the default browser; the empty title keeps the URL an argument.
  std::string command = "cmd /c start \"\" " + url;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                     nullptr, &startup, &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

} // namespace belvane

#else

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace belvane {

void openBrowser(const std::string& url) {
  // xdg-open may run as long as the browser does, so a detached thread waits for it; that keeps
  // the host free of zombies without blocking start-up.
  std::thread([url] {
    char opener[] = "xdg-open";
    std::string target = url;
    char* argv[] = {opener, target.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, opener, nullptr, nullptr, argv, environ) != 0) return;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

} // namespace belvane

#endif
