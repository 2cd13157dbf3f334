#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "DemoDriver.h"
#include "DemoServer.h"
#include "PlayerOptions.h"
#include "SampleScene.h"
#include "core/PlayerSettings.h"
#include "debug/window/CSDebug.h"
#include "debug/window/CSDebug_Online.h"
#include "host/FirstScene.h"
#include "host/PlayerBoot.h"
#include "platform/android/Bridge.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gui/GuiHost.h"
#include "platform/profiler/Profiler.h"
#include "render/InstallPipeline.h"

namespace {
using engine::EngineLog;
namespace fs = std::filesystem;

// The demo's channel: the entry list it serves is "entry_list_7.txt".
constexpr int kDemoChannelId = 7;
// A demo run that never reaches its end still stops (one minute at 45 frames a second).
constexpr int kDemoFrameCap = 45 * 60;

bool ReadKey(const fs::path& path, std::string& key, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read the module key " + path.string();
    return false;
  }
  std::getline(in, key);
  return true;
}

// The GL driver keeps its compiled shaders under the player's cache folder, not in the user's
// ~/.cache, unless the user has chosen a place for them. Set before any thread starts.
void KeepDriverCacheInside(const std::string& cache) {
  if (std::getenv("MESA_SHADER_CACHE_DIR") || std::getenv("MESA_GLSL_CACHE_DIR")) return;
  std::error_code ec;
  fs::create_directories(cache, ec);  // the driver makes only its own folder inside
  setenv("MESA_SHADER_CACHE_DIR", cache.c_str(), 0);
}

// Points the player at the embedded demo servers and the packed demo content.
bool SetUpDemo(const player::PlayerOptions& o, const std::string& work, player::DemoServer& server,
               std::string& data, std::string& error) {
  fs::path content = player::DemoContentFolder(o);
  if (!server.Start(content.string(), work, error)) return false;
  auto& s = core::PlayerSettings::Get();
  if (!ReadKey(content / "keys" / "dev_public.txt", s.modulePublicKey, error)) return false;
  s.channelId = kDemoChannelId;
  if (o.dataDir.empty()) data = (content / "builtin").string();
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto options = player::ParseOptions({argv + 1, argv + argc}, error);
  if (!options) {
    if (error == "help") {
      std::printf("%s", player::Usage().c_str());
      return 0;
    }
    std::fprintf(stderr, "wrenhold: %s\n%s", error.c_str(), player::Usage().c_str());
    return 2;
  }
  const player::PlayerOptions& o = *options;
  bool demoMode = !o.sampleScene && o.settings.empty();
  auto folders = player::ChooseFolders(o, demoMode, error);
  if (!folders) {
    std::fprintf(stderr, "wrenhold: %s\n", error.c_str());
    return 2;
  }
  std::string data = player::ReadOnlyFolder(o);
  KeepDriverCacheInside(folders->cache);

  player::DemoServer demo;
  if (!o.settings.empty() && !core::PlayerSettings::LoadFile(o.settings, error)) {
    std::fprintf(stderr, "wrenhold: %s\n", error.c_str());
    return 2;
  }
  if (demoMode && !SetUpDemo(o, folders->cache, demo, data, error)) {
    std::fprintf(stderr, "wrenhold: demo: %s\n", error.c_str());
    return 1;
  }
  auto& settings = core::PlayerSettings::Get();
  if (o.autoClick) settings.autoClick = true;
  if (!o.screenshots.empty()) {
    settings.screenshotDir = fs::absolute(o.screenshots).string();
    fs::create_directories(settings.screenshotDir);
  }

  engine::Application::SetFolders(folders->persistent, folders->cache, data);
  engine::Screen::SetSize(o.width, o.height);
  EngineLog::Info(std::string("wrenhold: ") + (o.window ? "window " : "headless ") +
                  std::to_string(o.width) + "x" + std::to_string(o.height) + ", data in " +
                  folders->persistent + ", cache in " + folders->cache +
                  ", built-in resources in " + data);

  gfx::DeviceOptions device;
  device.width = o.width;
  device.height = o.height;
  device.window = o.window;
  if (!gfx::Device::Start(device, &error)) {
    std::fprintf(stderr, "wrenhold: no graphics device: %s\n", error.c_str());
    return 1;
  }
  engine::FrameLoop::SetRenderHook(gfx::RenderFrame);
  // The profiler's capture records the frame's phases.
  engine::FrameLoop::SetScopeHooks(&profiler::Profiler::BeginScope, &profiler::Profiler::EndScope);
  gui::GuiHost::Install();
  engine::Application::SetDesktopOpener(o.window);
  // Without the pipeline's settings the engine's small built-in renderer draws.
  std::string pipeline = player::PipelineSettingsFile(o);
  if (!render::InstallPipeline(pipeline, &error)) EngineLog::Error("wrenhold: " + error);

  if (o.sampleScene) {
    engine::SceneManager::RegisterScene("SampleScene", [] { player::BuildSampleScene(); });
    engine::SceneManager::LoadScene("SampleScene");
  } else {
    if (!host::StartPlayer(&error)) EngineLog::Error("wrenhold: " + error);
    engine::SceneManager::LoadScene(host::kFirstSceneName);
  }

  int rcDemo = 0;
  std::unique_ptr<player::DemoDriver> driver;
  if (!o.sampleScene)
    driver =
        std::make_unique<player::DemoDriver>(settings.screenshotDir, o.autoClick, o.debugWindow);
  int frames = o.frames >= 0 ? o.frames : (o.sampleScene ? 5 : kDemoFrameCap);
  bool debugWindowOpened = false;
  for (int i = 0; i < frames && !engine::Application::quitRequested(); ++i) {
    if (!gfx::Device::PumpWindowEvents()) break;
    engine::FrameLoop::RunFrame();
    // The boot makes the bridge "CSDebug" in its first frame; the window opens on it.
    if (o.debugWindow && !debugWindowOpened && RJFramework::CSDebug::hasInstance()) {
      RJFramework::CSDebug_Online::OpenDebugToolGUI();
      debugWindowOpened = true;
    }
    if (driver) driver->AfterFrame();
    // The SDK stand-in's commands of this frame have run, so a "finishGame" ends the loop here.
    android::UiThread::WaitIdle();
    gfx::Device::Present();
    engine::FrameLoop::WaitForNextFrame();
  }
  // The demo quits only after the hand-over: a quit before it came from the game (the channel
  // SDK's "finishGame"), a run that ended as asked, or the driver after a failed start-up,
  // which it has logged.
  const bool restart = engine::Application::restartRequested();
  if (driver && driver->startupFailed()) {
    rcDemo = 1;
  } else if (demoMode && driver && !driver->handedOver() && !engine::Application::quitRequested()) {
    EngineLog::Error("wrenhold: the demo did not reach the game module within " +
                     std::to_string(frames) + " frames");
    rcDemo = 1;
  }

  int rc = rcDemo;
  if (!o.screenshot.empty()) {
    if (player::SaveScreenshot(o.screenshot, &error)) {
      EngineLog::Info("wrenhold: saved " + o.screenshot);
    } else {
      EngineLog::Error("wrenhold: " + error);
      rc = 1;
    }
  }
  EngineLog::Info("wrenhold: ran " + std::to_string(engine::Time::frameCount()) +
                  " frames, exiting");
  // Torn down in order while everything they touch still lives: the pipeline's passes reset
  // shader globals and free GPU objects, which static destruction would already have freed.
  engine::FrameLoop::ResetWorld();
  demo.Stop();
  gui::GuiHost::Uninstall();
  render::UninstallPipeline();
  gfx::Device::Shutdown();
  if (restart) return player::RestartWithSameArguments(argv);
  return rc;
}
