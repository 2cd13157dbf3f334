#include "PipelineTestSupport.h"

#include <cmath>
#include <sstream>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gfx/RenderSettings.h"
#include "platform/gfx/Shader.h"
#include "render/CoreUtils.h"

namespace rendertest {

void PipelineTest::SetUp() {
  std::string error;
  gfx::DeviceOptions options;
  options.width = options.height = kScreen;
  ASSERT_TRUE(gfx::Device::Start(options, &error)) << error;
  gfx::Device::SetScreenSize(kScreen, kScreen);
  engine::EngineLog::SetConsole(false);
  engine::FrameLoop::ResetWorld();
  gfx::RenderSettings::Reset();
  ResetAsset();
  gfx::Trace::Clear();
  gfx::Trace::Enable(true);
}

void PipelineTest::TearDown() {
  gfx::Trace::Enable(false);
  gfx::Trace::Clear();
  gfx::GraphicsSettings::SetRenderPipelineAsset(nullptr);
  asset_.reset();
  engine::FrameLoop::ResetWorld();
  for (engine::Object* o : owned_) engine::Object::Destroy(o);
  owned_.clear();
  gfx::Assets::FreeDestroyed();
  engine::EngineLog::SetConsole(true);
}

render::TQRenderPipelineAsset& PipelineTest::ResetAsset() {
  gfx::GraphicsSettings::SetRenderPipelineAsset(nullptr);
  asset_ = std::make_unique<render::TQRenderPipelineAsset>();
  gfx::GraphicsSettings::SetRenderPipelineAsset(asset_.get());
  return *asset_;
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

gfx::Mesh* PipelineTest::quadMesh() {
  if (!quad_) quad_ = Own(gfx::primitives::Quad());
  return quad_;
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
  if (blend) {
    m->SetFloat("_SrcBlend", static_cast<float>(gfx::BlendMode::SrcAlpha));
    m->SetFloat("_DstBlend", static_cast<float>(gfx::BlendMode::OneMinusSrcAlpha));
    m->SetFloat("_ZWrite", 0.0f);
  }
  m->SetRenderQueue(queue);
  return Own(std::move(m));
}

void PipelineTest::Render() {
  gfx::RenderCameras(gfx::Camera::allCameras());
}
void PipelineTest::Render(std::vector<gfx::Camera*> cameras) {
  gfx::RenderCameras(std::move(cameras));
}

std::vector<std::string> PipelineTest::PassScript() {
  std::vector<std::string> out;
  for (const auto& e : gfx::Trace::events()) {
    if (e.kind == gfx::TraceKind::SetupCamera) out.push_back("camera " + e.what);
    if (e.kind == gfx::TraceKind::Sample && e.what.rfind("begin ", 0) == 0)
      out.push_back(e.what.substr(6));
  }
  return out;
}

std::vector<std::string> PipelineTest::Events(gfx::TraceKind kind, bool what) {
  std::vector<std::string> out;
  for (const auto& e : gfx::Trace::OfKind(kind)) out.push_back(what ? e.what : e.detail);
  return out;
}

gfx::Color PipelineTest::Pixel(const gfx::Image& image, int x, int y) {
  const std::uint8_t* p = image.At(x, image.height - 1 - y);
  return gfx::Color(p[0], p[1], p[2], p[3]) / 255.0f;
}

::testing::AssertionResult ColorNear(const gfx::Color& actual, const gfx::Color& expected,
                                     float tolerance) {
  for (int i = 0; i < 4; ++i)
    if (std::fabs(actual[i] - expected[i]) > tolerance) {
      std::ostringstream s;
      s << "saw (" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a
        << "), expected (" << expected.r << ", " << expected.g << ", " << expected.b << ", "
        << expected.a << ") within " << tolerance;
      return ::testing::AssertionFailure() << s.str();
    }
  return ::testing::AssertionSuccess();
}

}  // namespace rendertest
