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
#include "render/TQRenderPipeline.h"

namespace posttest {

LogCapture::LogCapture() {
  id_ = engine::EngineLog::AddHandler([this](const std::string& text, const std::string&,
                                             engine::LogType) { lines_.push_back(text); });
}
LogCapture::~LogCapture() {
  engine::EngineLog::RemoveHandler(id_);
}
int LogCapture::Count(const std::string& fragment) const {
  int n = 0;
  for (const auto& l : lines_) n += l.find(fragment) != std::string::npos ? 1 : 0;
  return n;
}
std::string LogCapture::Dump() const {
  std::string out;
  for (const auto& l : lines_) out += "  " + l + "\n";
  return out;
}

render::PassRegistry::Factory Probe(ProbePass::Body body) {
  return [body] { return std::make_unique<ProbePass>(body); };
}

void PostTest::SetUp() {
  std::string error;
  gfx::DeviceOptions options;
  options.width = options.height = kScreen;
  ASSERT_TRUE(gfx::Device::Start(options, &error)) << error;
  gfx::Device::SetScreenSize(kScreen, kScreen);
  engine::EngineLog::SetConsole(false);
  engine::FrameLoop::ResetWorld();
  gfx::RenderSettings::Reset();
  render::BlurUtils::CountDown = 0;
  render::BlurUtils::releaseRT = true;
  ResetAsset();
  gfx::Trace::Clear();
  gfx::Trace::Enable(true);
}

void PostTest::TearDown() {
  gfx::Trace::Enable(false);
  gfx::Trace::Clear();
  gfx::GraphicsSettings::SetRenderPipelineAsset(nullptr);
  asset_.reset();
  render::BlurUtils::ReleaseRenderTexture();
  render::BlurUtils::CountDown = 0;
  render::BlurUtils::releaseRT = true;
  gfx::SystemInfo::ClearOverride();
  render::CoreUtils::ClearFormatAnswers();
  engine::FrameLoop::ResetWorld();
  for (engine::Object* o : owned_) engine::Object::Destroy(o);
  owned_.clear();
  gfx::Assets::FreeDestroyed();
  engine::EngineLog::SetConsole(true);
}

render::TQRenderPipelineAsset& PostTest::ResetAsset() {
  gfx::GraphicsSettings::SetRenderPipelineAsset(nullptr);
  asset_ = std::make_unique<render::TQRenderPipelineAsset>();
  gfx::GraphicsSettings::SetRenderPipelineAsset(asset_.get());
  return *asset_;
}

render::TQPipelineEffectProfile* PostTest::Profile(const std::string& name) {
  auto profile = std::make_unique<render::TQPipelineEffectProfile>();
  profile->SetName(name);
  return Own(std::move(profile));
}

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

gfx::Mesh* PostTest::quadMesh() {
  if (!quad_) quad_ = Own(gfx::primitives::Quad());
  return quad_;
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
  auto* o = engine::SceneObject::Create(name);
  o->transform().SetLocalPosition(position);
  o->transform().SetLocalRotation(rotation);
  o->transform().SetLocalScale(scale);
  auto* r = o->AddComponent<gfx::MeshRenderer>();
  r->SetMesh(mesh);
  r->SetMaterial(material);
  return r;
}

gfx::MeshRenderer* PostTest::AddQuad(const std::string& name, const gfx::Color& color,
                                     glm::vec3 position, float size, int layer) {
  auto* r =
      AddMesh(name, quadMesh(), Unlit(color), position, glm::quat(1, 0, 0, 0), glm::vec3(size));
  r->sceneObject()->SetLayer(layer);
  return r;
}

void PostTest::Render() {
  gfx::RenderCameras(gfx::Camera::allCameras());
}
void PostTest::Render(std::vector<gfx::Camera*> cameras) {
  gfx::RenderCameras(std::move(cameras));
}

gfx::Color PostTest::Pixel(const gfx::Image& image, int x, int y) {
  const std::uint8_t* p = image.At(x, image.height - 1 - y);
  return gfx::Color(p[0], p[1], p[2], p[3]) / 255.0f;
}

std::vector<std::string> PostTest::Events(gfx::TraceKind kind, bool what) {
  std::vector<std::string> out;
  for (const auto& e : gfx::Trace::OfKind(kind)) out.push_back(what ? e.what : e.detail);
  return out;
}

int PostTest::Count(gfx::TraceKind kind, const std::string& what) {
  int n = 0;
  for (const auto& e : gfx::Trace::OfKind(kind)) n += e.what == what ? 1 : 0;
  return n;
}

render::ScriptableRender* PostTest::Renderer() {
  auto* p = dynamic_cast<render::TQRenderPipeline*>(gfx::RenderPipelineManager::currentPipeline());
  return p ? p->renderer.get() : nullptr;
}

void RunCommands(const gfx::CommandBuffer& buffer) {
  gfx::RenderContext context;
  context.ExecuteCommandBuffer(buffer);
  context.Submit();
}

::testing::AssertionResult ColorNear(const gfx::Color& actual, const gfx::Color& expected,
                                     float tolerance) {
  for (int i = 0; i < 4; ++i)
    if (!(std::fabs(actual[i] - expected[i]) <= tolerance)) {
      std::ostringstream s;
      s << "saw (" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a
        << "), expected (" << expected.r << ", " << expected.g << ", " << expected.b << ", "
        << expected.a << ") within " << tolerance;
      return ::testing::AssertionFailure() << s.str();
    }
  return ::testing::AssertionSuccess();
}

}  // namespace posttest
