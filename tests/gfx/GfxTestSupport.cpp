/*
 * Starts each rendering test from a known device, world and set of global settings, and builds
 * small scenes for it. Scene objects made by the helpers belong to the engine's world, while their
 * materials and meshes are owned by the fixture, so teardown empties the world before it frees
 * them. The free functions turn world points and colours into the pixel positions and bytes that a
 * read-back gives.
 */
#include "GfxTestSupport.h"

#include <cmath>

namespace gfxtest {

void GfxTest::SetUp() {
  std::string error;
  ASSERT_TRUE(gfx::Device::Start({kSize, kSize}, &error)) << error;
  gfx::Device::SetScreenSize(kSize, kSize);
  engine::FrameLoop::ResetWorld();
  gfx::Shader::ResetGlobals();
  gfx::SystemInfo::ClearOverride();
  gfx::Trace::Enable(false);
  gfx::Trace::Clear();
  gfx::RenderSettings::Reset();
  gfx::GraphicsSettings::SetRenderPipelineAsset(nullptr);
  // Cleared last, so that nothing logged while the state is being reset counts among the test's
  // errors.
  capture_.Clear();
}

void GfxTest::TearDown() {
  engine::FrameLoop::ResetWorld();
  gfx::Trace::Enable(false);
  materials.clear();
  meshes.clear();
}

gfx::Camera* GfxTest::MakeCamera(const gfx::Color& background) {
  auto* o = engine::SceneObject::Create("Camera");
  auto* cam = o->AddComponent<gfx::Camera>();
  cam->SetClearFlags(gfx::CameraClearFlags::SolidColor);
  cam->SetBackgroundColor(background);
  cam->SetFieldOfView(60.0f);
  cam->SetNearClipPlane(0.5f);
  cam->SetFarClipPlane(100.0f);
  return cam;
}

gfx::Mesh* GfxTest::QuadMesh() {
  // Built on the first request and shared by later quads. The quad has to stay the first entry of
  // `meshes`, since front() is what is returned.
  if (meshes.empty()) {
    auto m = std::make_unique<gfx::Mesh>("Quad");
    const glm::vec3 pos[] = {
        {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    const glm::vec2 uv[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Clockwise as the camera (looking along +Z) sees it: the front face.
    const std::uint32_t idx[] = {0, 3, 2, 0, 2, 1};
    m->SetVertices(pos);
    m->SetUVs(0, uv);
    m->SetTriangles(idx);
    meshes.push_back(std::move(m));
  }
  return meshes.front().get();
}

gfx::MeshRenderer* GfxTest::MakeQuad(const std::string& name, glm::vec3 position, float size,
                                     gfx::Material* material, int layer) {
  auto* o = engine::SceneObject::Create(name);
  o->transform().SetLocalPosition(position);
  o->transform().SetLocalScale(glm::vec3(size));
  o->SetLayer(layer);
  auto* r = o->AddComponent<gfx::MeshRenderer>();
  r->SetMesh(QuadMesh());
  r->SetMaterial(material);
  return r;
}

gfx::Material* GfxTest::ColorMaterial(const gfx::Color& c, int queue) {
  auto m = std::make_unique<gfx::Material>(gfx::Shader::Find("Unlit/Color"));
  m->SetColor("_Color", c);
  // With a negative queue, the default, the material keeps the queue it started with.
  if (queue >= 0) m->SetRenderQueue(queue);
  materials.push_back(std::move(m));
  return materials.back().get();
}

glm::ivec4 At(const gfx::Image& image, int x, int y) {
  const std::uint8_t* p = image.At(x, y);
  return {p[0], p[1], p[2], p[3]};
}

glm::ivec2 ScreenPixel(const gfx::Camera& camera, glm::vec3 world) {
  // With kSize 64, a screen y of 0.5 floors to 0 and gives row 63, and 63.2 gives row 0. A point
  // outside the view gives a pixel outside the image.
  glm::vec3 s = camera.WorldToScreenPoint(world);
  // Screen y counts from the bottom; read-back rows from the top.
  return {static_cast<int>(std::floor(s.x)), kSize - 1 - static_cast<int>(std::floor(s.y))};
}

glm::ivec4 Bytes(const gfx::Color& c) {
  // Clamped before scaling, so a channel of 2.0 gives 255, and 0.2 gives 51.
  return glm::ivec4(glm::round(glm::clamp(c, 0.0f, 1.0f) * 255.0f));
}

}  // namespace gfxtest
