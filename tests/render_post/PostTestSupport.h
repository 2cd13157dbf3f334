#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/MeshRenderer.h"
#include "platform/gfx/Trace.h"
#include "render/PassRegistry.h"
#include "render/ScriptablePass.h"
#include "render/ScriptableRender.h"
#include "render/TQPipelineEffectProfile.h"
#include "render/TQRenderPipelineAsset.h"
#include "support/ScopedPass.h"

namespace posttest {

// Collects the engine log while alive.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  int Count(const std::string& fragment) const;
  std::string Dump() const;

 private:
  int id_;
  std::vector<std::string> lines_;
};

using testing_support::ScopedPass;

// A pass whose body is a function of the test (it stands in for a pass of a list).
class ProbePass : public render::ScriptablePass {
 public:
  using Body = std::function<void(ProbePass&, render::ContextStatus&)>;
  explicit ProbePass(Body body) : body_(std::move(body)) {}
  void Excute(gfx::RenderContext&, render::ContextStatus& status) override { body_(*this, status); }
  render::ScriptableRender* owner() const { return renderer; }
  gfx::CommandBuffer& buffer() const { return *cmd; }

 private:
  Body body_;
};
render::PassRegistry::Factory Probe(ProbePass::Body body);

// A fresh world on the headless device with a pipeline asset of the test's own; trace on.
class PostTest : public ::testing::Test {
 public:
  static constexpr int kScreen = 64;

 protected:
  void SetUp() override;
  void TearDown() override;

  render::TQRenderPipelineAsset& asset() { return *asset_; }
  // A new asset (and so a new pipeline at the next render, with passes built again).
  render::TQRenderPipelineAsset& ResetAsset();
  render::TQPipelineEffectProfile* Profile(const std::string& name);
  // A profile with every effect off.
  render::TQPipelineEffectProfile* PlainProfile(const std::string& name);

  // A camera at `position` looking along +Z.
  gfx::Camera* AddCamera(const std::string& name, float depth,
                         gfx::CameraClearFlags clear = gfx::CameraClearFlags::SolidColor,
                         glm::vec3 position = glm::vec3(0.0f));
  // A camera-facing square of `size` centred at `position`, "TQ/Scene/Unlit" of the colour.
  gfx::MeshRenderer* AddQuad(const std::string& name, const gfx::Color& color, glm::vec3 position,
                             float size = 2.0f, int layer = 0);
  gfx::MeshRenderer* AddMesh(const std::string& name, gfx::Mesh* mesh, gfx::Material* material,
                             glm::vec3 position, glm::quat rotation, glm::vec3 scale);
  gfx::Material* Unlit(const gfx::Color& color);

  void Render();
  void Render(std::vector<gfx::Camera*> cameras);

  static gfx::Image Screen() { return gfx::Device::ReadScreen(); }
  // Pixel (x, y), y from the bottom, 0..1.
  static gfx::Color Pixel(const gfx::Image& image, int x, int y);
  static std::vector<std::string> Events(gfx::TraceKind kind, bool what = true);
  static int Count(gfx::TraceKind kind, const std::string& what);

  // The live renderer and one of its passes by name (null when absent).
  static render::ScriptableRender* Renderer();
  template <class T>
  static T* FindPass(const std::string& name) {
    render::ScriptableRender* r = Renderer();
    if (!r) return nullptr;
    for (auto* list : {&r->PrePasses, &r->MainPasses, &r->UIPasses, &r->RTPasses})
      for (auto& p : *list)
        if (p->name == name) return dynamic_cast<T*>(p.get());
    return nullptr;
  }

  // Keeps an asset of the test alive until the test ends.
  template <class T>
  T* Own(std::unique_ptr<T> object) {
    T* raw = gfx::Assets::Adopt(std::move(object));
    owned_.push_back(raw);
    return raw;
  }
  gfx::Mesh* quadMesh();

 private:
  std::unique_ptr<render::TQRenderPipelineAsset> asset_;
  gfx::Mesh* quad_ = nullptr;
  std::vector<engine::Object*> owned_;
};

// Runs `buffer` on a render context of its own, outside any camera (material-only tests).
void RunCommands(const gfx::CommandBuffer& buffer);

::testing::AssertionResult ColorNear(const gfx::Color& actual, const gfx::Color& expected,
                                     float tolerance = 2.0f / 255.0f);

}  // namespace posttest
