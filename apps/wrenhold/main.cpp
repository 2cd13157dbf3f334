#include <cstdio>
#include <filesystem>

#include "PlayerOptions.h"
#include "SampleScene.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Pipeline.h"
#include "render/InstallPipeline.h"

namespace {
using engine::EngineLog;

void RegisterFirstScene() {
  engine::SceneManager::RegisterScene("FirstScene", [] {
    EngineLog::Info("FirstScene: building");
    auto* uiRoot = engine::SceneObject::Create("UI Root");
    engine::SceneObject::Create("Camera", uiRoot);
  });
}
}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto options = player::ParseOptions({argv + 1, argv + argc}, error);
  if (!options) {
    std::fprintf(stderr, "wrenhold: %s\n%s", error.c_str(), player::Usage().c_str());
    return 2;
  }
  namespace fs = std::filesystem;
  fs::path out = fs::absolute(options->outDir);
  std::string data = options->dataDir.empty() ? (out / "data").string() : options->dataDir;
  engine::Application::SetFolders((out / "persistent").string(), (out / "cache").string(), data);
  engine::Screen::SetSize(options->width, options->height);
  EngineLog::Info(std::string("wrenhold: ") + (options->window ? "window " : "headless ") +
                  std::to_string(options->width) + "x" + std::to_string(options->height) +
                  ", data in " + out.string());

  gfx::DeviceOptions device;
  device.width = options->width;
  device.height = options->height;
  device.window = options->window;
  if (!gfx::Device::Start(device, &error)) {
    std::fprintf(stderr, "wrenhold: no graphics device: %s\n", error.c_str());
    return 1;
  }
  engine::FrameLoop::SetRenderHook(gfx::RenderFrame);
  // Without the pipeline's settings the engine's small built-in renderer draws.
  std::string pipeline = options->pipeline.empty()
                             ? std::string(WRENHOLD_SOURCE_DIR) + "/content/render/pipeline.json"
                             : options->pipeline;
  if (!render::InstallPipeline(pipeline, &error)) EngineLog::Error("wrenhold: " + error);

  if (options->sampleScene) {
    engine::SceneManager::RegisterScene("SampleScene", [] { player::BuildSampleScene(); });
    engine::SceneManager::LoadScene("SampleScene");
  } else {
    RegisterFirstScene();
    engine::SceneManager::LoadScene("FirstScene");
  }

  int frames = options->frames < 0 ? 5 : options->frames;
  for (int i = 0; i < frames && !engine::Application::quitRequested(); ++i) {
    if (!gfx::Device::PumpWindowEvents()) break;
    engine::FrameLoop::RunFrame();
    gfx::Device::Present();
    engine::FrameLoop::WaitForNextFrame();
  }

  int rc = 0;
  if (!options->screenshot.empty()) {
    if (player::SaveScreenshot(options->screenshot, &error)) {
      EngineLog::Info("wrenhold: saved " + options->screenshot);
    } else {
      EngineLog::Error("wrenhold: " + error);
      rc = 1;
    }
  }
  EngineLog::Info("wrenhold: ran " + std::to_string(engine::Time::frameCount()) +
                  " frames, exiting");
  engine::FrameLoop::ResetWorld();
  gfx::Device::Shutdown();
  return rc;
}
