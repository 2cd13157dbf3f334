/*
 * Sets up the cameras, quads, materials and profiles a pipeline test renders, and turns the trace
 * of that rendering into a list of strings to compare. The trace is switched on in SetUp, before
 * the test body, so PassScript has events to read once a frame has run. Materials and profiles are
 * handed to Own and used through the raw pointer it returns.
 */
#include "PipelineTestSupport.h"

#include "platform/engine/SceneObject.h"
#include "platform/gfx/Shader.h"

namespace rendertest {

void PipelineTest::SetUp() {
  RenderTest::SetUp();
  gfx::Trace::Enable(true);
}

gfx::Camera* PipelineTest::AddCamera(const std::string& name, float depth,
                                     gfx::CameraClearFlags clear, int cullingMask) {
  auto* o = engine::SceneObject::Create(name);
  auto* c = o->AddComponent<gfx::Camera>();
  c->SetDepth(depth);
  c->SetClearFlags(clear);
  c->SetCullingMask(cullingMask);
  c->SetBackgroundColor({0, 0, 0, 1});
  return c;
}

gfx::MeshRenderer* PipelineTest::AddQuad(const std::string& name, gfx::Material* material,
                                         glm::vec3 position, float size, int layer) {
  auto* o = engine::SceneObject::Create(name);
  o->SetLayer(layer);
  o->transform().SetLocalPosition(position);
  o->transform().SetLocalScale(glm::vec3(size));
  auto* r = o->AddComponent<gfx::MeshRenderer>();
  r->SetMesh(quadMesh());
  r->SetMaterial(material);
  return r;
}

render::TQPipelineEffectProfile* PipelineTest::OwnProfile(const std::string& name) {
  auto profile = std::make_unique<render::TQPipelineEffectProfile>();
  profile->SetName(name);
  return Own(std::move(profile));
}

gfx::Material* PipelineTest::Unlit(const gfx::Color& color, int queue, bool blend) {
  auto m = std::make_unique<gfx::Material>(gfx::Shader::Find("TQ/Scene/Unlit"));
  m->SetColor("_BaseColor", color);
  m->SetFloat("_Cull", 0.0f);
  // An opaque material sets no blend or depth-write values, so the shader's own defaults apply to
  // it.
  if (blend) {
    m->SetFloat("_SrcBlend", static_cast<float>(gfx::BlendMode::SrcAlpha));
    m->SetFloat("_DstBlend", static_cast<float>(gfx::BlendMode::OneMinusSrcAlpha));
    m->SetFloat("_ZWrite", 0.0f);
  }
  m->SetRenderQueue(queue);
  return Own(std::move(m));
}

std::vector<std::string> PipelineTest::PassScript() {
  std::vector<std::string> out;
  for (const auto& e : gfx::Trace::events()) {
    if (e.kind == gfx::TraceKind::SetupCamera) out.push_back("camera " + e.what);
    // rfind with position 0 tests for a prefix only. "begin Opaque" gives "Opaque", since
    // substr(6) drops the six characters of "begin "; other samples are skipped.
    if (e.kind == gfx::TraceKind::Sample && e.what.rfind("begin ", 0) == 0)
      out.push_back(e.what.substr(6));
  }
  return out;
}

}  // namespace rendertest
