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
#include "support/LogCapture.h"
#include "support/RenderTest.h"
#include "support/ScopedPass.h"

namespace posttest {

using testing_support::ColorNear;
using testing_support::LogCapture;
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

// The render fixture with the trace on.
class PostTest : public testing_support::RenderTest {
 protected:
  void SetUp() override;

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
};

// Runs `buffer` on a render context of its own, outside any camera (material-only tests).
void RunCommands(const gfx::CommandBuffer& buffer);

}  // namespace posttest
