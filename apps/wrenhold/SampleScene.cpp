/*
 * Builds a small fixed scene, draws frames of it and saves the screen as a PNG. BuildSampleScene
 * adopts three meshes and shares them among four shapes, and uses one direction for both the sky
 * and the sun so that they agree. SaveScreenshot does not depend on this scene: DemoDriver and
 * main use it for whatever is on the screen.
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
#include "platform/gfx/Pipeline.h"
#include "platform/gfx/RenderSettings.h"
#include "render/SceneBuilder.h"

namespace player {
namespace {

// Turns its object about the vertical axis.
class SampleSpinner : public engine::Component {
 public:
  float degreesPerSecond = 30.0f;
  void OnUpdate() override {
    auto& t = transform();
    // Scaled by the frame time, so the speed does not depend on the frame rate: 30 degrees a
    // second is half a degree in a 1/60 second frame. The new turn is multiplied on the left,
    // which keeps the axis vertical in the parent's space.
    t.SetLocalRotation(glm::angleAxis(glm::radians(degreesPerSecond * engine::Time::deltaTime()),
                                      glm::vec3(0, 1, 0)) *
                       t.localRotation());
  }
};

}  // namespace

void BuildSampleScene() {
  using gfx::Assets;
  using render::LitMaterial;
  using render::Shape;
  auto* cube = Assets::Adopt(gfx::primitives::Cube(1.0f));
  auto* sphere = Assets::Adopt(gfx::primitives::Sphere(0.5f, 32, 20));
  auto* plane = Assets::Adopt(gfx::primitives::Plane(14.0f));

  const glm::vec3 sunDir(-0.45f, -0.75f, 0.5f);  // the way its light travels
  render::SetGradientSky(sunDir);
  gfx::RenderSettings::ambientLight = {0.32f, 0.36f, 0.42f, 1.0f};

  auto* cam = render::AddCamera("Main Camera", {0.0f, 2.6f, -6.5f}, {0.0f, 0.6f, 0.0f});
  cam->SetMain(true);
  cam->SetFieldOfView(50.0f);
  cam->SetClearFlags(gfx::CameraClearFlags::Skybox);
  cam->SetFarClipPlane(200.0f);

  auto* sun = render::AddSun(sunDir);
  sun->color = {1.0f, 0.95f, 0.86f, 1.0f};
  sun->intensity = 1.1f;
  sun->shadows = gfx::LightShadows::Soft;
  sun->shadowStrength = 0.8f;

  Shape("Ground", plane, LitMaterial({0.55f, 0.57f, 0.52f, 1.0f}, 0.1f), {0, 0, 0});
  // The heights rest the shapes on the ground at 0: half of 1.2 is 0.6 here, the sphere's radius
  // is 0.5 * 1.4 = 0.7, and the column is 2 high with its centre at 1.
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
  // The screen is read back from the device, so main saves its last picture before
  // Device::Shutdown.
  if (!gfx::Device::started()) {
    if (error) *error = "no graphics device for the screenshot " + path;
    return false;
  }
  return gfx::SavePng(gfx::Device::ReadScreen(), path, error);
}

}  // namespace player
