/*
 * Builds a small lit scene from primitives and saves the screen as a PNG. BuildSampleScene makes
 * the shared meshes, sky, camera and sun first, then places each object through Shape with a
 * material from LitMaterial. SampleSpinner then turns the cube on each update. SaveScreenshot does
 * not depend on this scene: the demo driver uses it for its own pictures.
 */
#include "SampleScene.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Light.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/MeshRenderer.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gfx/RenderSettings.h"

namespace player {
namespace {

// Turns its object about the vertical axis.
class SampleSpinner : public engine::Component {
 public:
  // At the default speed a full turn takes 12 seconds.
  float degreesPerSecond = 30.0f;
  void OnUpdate() override {
    auto& t = transform();
    // Scaling by the frame time keeps the speed independent of the frame rate: a frame of 0.02 s
    // turns 0.6 degrees. The new turn is multiplied on the left, so it is about the parent's
    // vertical axis even if the object is tilted.
    t.SetLocalRotation(glm::angleAxis(glm::radians(degreesPerSecond * engine::Time::deltaTime()),
                                      glm::vec3(0, 1, 0)) *
                       t.localRotation());
  }
};

}  // namespace

// Each call makes a new material, so changing one object's colour leaves the others alone.
gfx::Material* LitMaterial(const gfx::Color& c, float smoothness) {
  auto* m = gfx::Assets::Adopt(std::make_unique<gfx::Material>(gfx::Shader::Find("Standard/Lit")));
  m->SetColor("_BaseColor", c);
  m->SetFloat("_Smoothness", smoothness);
  return m;
}

// The mesh may be shared between objects: the cube and the column use the same one at different
// scales.
engine::SceneObject* Shape(const char* name, gfx::Mesh* mesh, gfx::Material* material,
                           glm::vec3 position, glm::vec3 scale) {
  auto* o = engine::SceneObject::Create(name);
  o->transform().SetLocalPosition(position);
  o->transform().SetLocalScale(scale);
  auto* r = o->AddComponent<gfx::MeshRenderer>();
  r->SetMesh(mesh);
  r->SetMaterial(material);
  return o;
}

void BuildSampleScene() {
  using gfx::Assets;
  auto* cube = Assets::Adopt(gfx::primitives::Cube(1.0f));
  auto* sphere = Assets::Adopt(gfx::primitives::Sphere(0.5f, 32, 20));
  auto* plane = Assets::Adopt(gfx::primitives::Plane(14.0f));

  auto* sky = Assets::Adopt(std::make_unique<gfx::Material>(gfx::Shader::Find("Skybox/Gradient")));
  const glm::vec3 sunDir = glm::normalize(glm::vec3(-0.45f, -0.75f, 0.5f));  // light travels
  // Negated, because the sky takes the direction towards the sun. The light below is turned by the
  // same sunDir, which keeps the drawn sun and the shadows in agreement.
  sky->SetVector("_SunDirection", glm::vec4(-sunDir, 0.0f));
  gfx::RenderSettings::SetSkybox(sky);
  gfx::RenderSettings::ambientLight = {0.32f, 0.36f, 0.42f, 1.0f};

  auto* camObj = engine::SceneObject::Create("Main Camera");
  camObj->transform().SetLocalPosition({0.0f, 2.6f, -6.5f});
  // Looks from the camera's position at a point 0.6 above the origin, about 17 degrees downwards
  // (2.0 down over 6.5 forward). When moving the camera, change the position in both places.
  camObj->transform().SetLocalRotation(
      glm::quatLookAtLH(glm::normalize(glm::vec3(0.0f, 0.6f, 0.0f) - glm::vec3(0.0f, 2.6f, -6.5f)),
                        glm::vec3(0, 1, 0)));
  auto* cam = camObj->AddComponent<gfx::Camera>();
  cam->SetMain(true);
  cam->SetFieldOfView(50.0f);
  cam->SetClearFlags(gfx::CameraClearFlags::Skybox);
  cam->SetFarClipPlane(200.0f);

  auto* sunObj = engine::SceneObject::Create("Sun");
  sunObj->transform().SetLocalRotation(glm::quatLookAtLH(sunDir, glm::vec3(0, 1, 0)));
  auto* sun = sunObj->AddComponent<gfx::Light>();
  sun->type = gfx::LightType::Directional;
  sun->color = {1.0f, 0.95f, 0.86f, 1.0f};
  sun->intensity = 1.1f;
  sun->shadows = gfx::LightShadows::Soft;
  sun->shadowStrength = 0.8f;

  Shape("Ground", plane, LitMaterial({0.55f, 0.57f, 0.52f, 1.0f}, 0.1f), {0, 0, 0});
  // Heights follow from the scales so that the shapes rest on the ground at y = 0: 1.2 / 2 = 0.6
  // here, 0.5 * 1.4 = 0.7 for the sphere and 2.0 / 2 = 1.0 for the column.
  auto* box = Shape("Cube", cube, LitMaterial({0.85f, 0.25f, 0.2f, 1.0f}, 0.4f),
                    {-1.4f, 0.6f, 0.4f}, glm::vec3(1.2f));
  box->AddComponent<SampleSpinner>();
  Shape("Sphere", sphere, LitMaterial({0.2f, 0.45f, 0.9f, 1.0f}, 0.8f), {1.3f, 0.7f, -0.2f},
        glm::vec3(1.4f));
  Shape("Column", cube, LitMaterial({0.9f, 0.8f, 0.35f, 1.0f}, 0.3f), {0.2f, 1.0f, 2.4f},
        {0.6f, 2.0f, 0.6f});
}

void RenderSampleFrame() {
  gfx::RenderFrame();
}

bool SaveScreenshot(const std::string& path, std::string* error) {
  // Checked before the screen is read, which needs a running device. The error pointer may be
  // null; the result is then the only sign of failure.
  if (!gfx::Device::started()) {
    if (error) *error = "no graphics device for the screenshot " + path;
    return false;
  }
  return gfx::SavePng(gfx::Device::ReadScreen(), path, error);
}

}  // namespace player
