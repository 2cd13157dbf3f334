/*
 * Builds the cameras, quads, materials and effect profiles that the post-processing tests render,
 * and reads back what a frame did. AddQuad makes its material with Unlit and passes it to AddMesh,
 * which places the object in the scene. Profiles and materials are handed to the fixture through
 * Own, so tests hold plain pointers and must not delete them. Count and Renderer read process-wide
 * state, the trace and the current pipeline, so what they return depends on what has run before
 * the call.
 */
#include "PostTestSupport.h"

#include <cmath>
#include <sstream>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Capabilities.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gfx/RenderContext.h"
#include "platform/gfx/RenderSettings.h"
#include "platform/gfx/Shader.h"
#include "render/BlurUtils.h"
#include "render/CoreUtils.h"
#include "render/SceneBuilder.h"
#include "render/TQRenderPipeline.h"

namespace posttest {

render::PassRegistry::Factory Probe(ProbePass::Body body) {
  // The factory keeps its own copy of the body and copies it again into each pass, so it can be
  // called more than once.
  return [body] { return std::make_unique<ProbePass>(body); };
}

void PostTest::SetUp() {
  RenderTest::SetUp();
  gfx::Trace::Enable(true);
}

render::TQPipelineEffectProfile* PostTest::Profile(const std::string& name) {
  auto profile = std::make_unique<render::TQPipelineEffectProfile>();
  profile->SetName(name);
  return Own(std::move(profile));
}

// Switches the effects off one by one, so an effect added to the profile needs its own line here.
render::TQPipelineEffectProfile* PostTest::PlainProfile(const std::string& name) {
  auto* p = Profile(name);
  p->bloomEnable = false;
  p->sunShaftEnable = false;
  p->colorGradingEnable = false;
  p->radialBlurOn = false;
  p->ssaoType = render::SSAOType::Disabled;
  return p;
}

gfx::Camera* PostTest::AddCamera(const std::string& name, float depth, gfx::CameraClearFlags clear,
                                 glm::vec3 position) {
  auto* o = engine::SceneObject::Create(name);
  o->transform().SetLocalPosition(position);
  auto* c = o->AddComponent<gfx::Camera>();
  c->SetDepth(depth);
  c->SetClearFlags(clear);
  c->SetBackgroundColor({0, 0, 0, 1});
  return c;
}

gfx::Material* PostTest::Unlit(const gfx::Color& color) {
  auto m = std::make_unique<gfx::Material>(gfx::Shader::Find("TQ/Scene/Unlit"));
  m->SetColor("_BaseColor", color);
  m->SetFloat("_Cull", 0.0f);
  return Own(std::move(m));
}

gfx::MeshRenderer* PostTest::AddMesh(const std::string& name, gfx::Mesh* mesh,
                                     gfx::Material* material, glm::vec3 position,
                                     glm::quat rotation, glm::vec3 scale) {
  engine::SceneObject* o = render::Shape(name, mesh, material, position, scale);
  // Shape takes no rotation, so it is set on the finished object.
  o->transform().SetLocalRotation(rotation);
  return o->GetComponent<gfx::MeshRenderer>();
}

gfx::MeshRenderer* PostTest::AddQuad(const std::string& name, const gfx::Color& color,
                                     glm::vec3 position, float size, int layer) {
  // glm::quat takes w first, so (1, 0, 0, 0) is the identity: the quad is not turned.
  auto* r =
      AddMesh(name, quadMesh(), Unlit(color), position, glm::quat(1, 0, 0, 0), glm::vec3(size));
  r->sceneObject()->SetLayer(layer);
  return r;
}

int PostTest::Count(gfx::TraceKind kind, const std::string& what) {
  int n = 0;
  // The whole text must match: "begin UberPass" does not count an event that merely starts with
  // it.
  for (const auto& e : gfx::Trace::OfKind(kind)) n += e.what == what ? 1 : 0;
  return n;
}

render::ScriptableRender* PostTest::Renderer() {
  // The cast also gives null when the current pipeline is of another type.
  auto* p = dynamic_cast<render::TQRenderPipeline*>(gfx::RenderPipelineManager::currentPipeline());
  return p ? p->renderer.get() : nullptr;
}

void RunCommands(const gfx::CommandBuffer& buffer) {
  gfx::RenderContext context;
  context.ExecuteCommandBuffer(buffer);
  context.Submit();
}

}  // namespace posttest
