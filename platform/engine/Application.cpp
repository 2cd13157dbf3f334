/*
 * Keeps the application's and the screen's shared state in one process-wide AppState, which the
 * static methods of Application and Screen read and write. Quit and Restart only raise flags;
 * acting on them is left to whoever polls quitRequested and restartRequested, and ClearQuit lowers
 * both.
 */
#include "platform/engine/Application.h"

#include <atomic>
#include <filesystem>

namespace engine {
namespace {
struct AppState {
  std::string persistent, cache, readOnly;
  RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
  int targetFrameRate = -1;
  // Atomic, so a quit or restart can be requested from one thread and polled on another.
  std::atomic<bool> quit{false};
  std::atomic<bool> restart{false};
  Event<> lowMemory;
  int width = 1334, height = 750;
  Rect safeArea{};
  bool neverSleep = false;
};
AppState& app() {
  // Allocated and never deleted, so the state can still be used by destructors of static objects
  // while the process exits.
  static AppState* a = new AppState();
  return *a;
}
}  // namespace

const std::string& Application::persistentDataPath() {
  return app().persistent;
}
const std::string& Application::temporaryCachePath() {
  return app().cache;
}
const std::string& Application::readOnlyDataPath() {
  return app().readOnly;
}

void Application::SetFolders(std::string persistent, std::string temporaryCache,
                             std::string readOnly) {
  std::error_code ec;
  // The folders must be created before the strings are moved from below. The read-only folder is
  // only recorded, not created.
  std::filesystem::create_directories(persistent, ec);
  std::filesystem::create_directories(temporaryCache, ec);
  app().persistent = std::move(persistent);
  app().cache = std::move(temporaryCache);
  app().readOnly = std::move(readOnly);
}

RuntimePlatform Application::platform() {
  return app().platform;
}
void Application::SetPlatform(RuntimePlatform platform) {
  app().platform = platform;
}
bool Application::isMobilePlatform() {
  return platform() == RuntimePlatform::Android || platform() == RuntimePlatform::IPhone;
}
int Application::targetFrameRate() {
  return app().targetFrameRate;
}
void Application::SetTargetFrameRate(int fps) {
  app().targetFrameRate = fps;
}
Event<>& Application::lowMemory() {
  return app().lowMemory;
}
void Application::Quit() {
  app().quit = true;
}
bool Application::quitRequested() {
  return app().quit;
}
void Application::Restart() {
  // Raised before quit, so a thread that sees this call's quit also sees that a restart is wanted.
  app().restart = true;
  app().quit = true;
}
bool Application::restartRequested() {
  return app().restart;
}
void Application::ClearQuit() {
  app().restart = false;
  app().quit = false;
}

int Screen::width() {
  return app().width;
}
int Screen::height() {
  return app().height;
}
void Screen::SetSize(int width, int height) {
  app().width = width;
  app().height = height;
}
Rect Screen::safeArea() {
  Rect r = app().safeArea;
  // An area without width or height, as at the start, means the whole screen: at 1334 x 750 the
  // result is {0, 0, 1334, 750}, and it follows later calls of SetSize.
  if (r.width <= 0 || r.height <= 0)
    return Rect{0, 0, static_cast<float>(app().width), static_cast<float>(app().height)};
  return r;
}
void Screen::SetSafeArea(Rect area) {
  app().safeArea = area;
}
bool Screen::neverSleep() {
  return app().neverSleep;
}
void Screen::SetNeverSleep(bool on) {
  app().neverSleep = on;
}

}  // namespace engine
