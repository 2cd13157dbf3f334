#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"

extern char** environ;

namespace engine {
namespace {
bool desktopOpener = false;
std::vector<pid_t> openers;

// Openers are not waited for; the ones that finished are reaped at the next call (only our own
// children, so that nobody else's wait loses its child).
void ReapFinishedOpeners() {
  std::erase_if(openers, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}
}  // namespace

void Application::SetDesktopOpener(bool on) {
  desktopOpener = on;
}

void Application::OpenPath(const std::string& url) {
  if (!desktopOpener) {
    EngineLog::Info("OpenPath: " + url);
    return;
  }
  ReapFinishedOpeners();
  // One argument, no shell: the path cannot turn into a command.
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  if (rc == 0)
    openers.push_back(pid);
  else
    EngineLog::Error("OpenPath: cannot run xdg-open for " + url + ": " + std::strerror(rc));
}

}  // namespace engine
