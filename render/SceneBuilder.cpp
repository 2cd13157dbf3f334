/*
 * Helpers that fill a scene with cameras, lights, shapes and a sky. Each object is created under
 * the given parent and placed through its local transform, so positions and directions are
 * relative to that parent. Cameras and lights share one aiming routine, while materials are handed
 * to the asset store and returned as plain pointers.
 */
#include "render/SceneBuilder.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "platform/engine/SceneObject.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/MeshRenderer.h"
#include "platform/gfx/RenderSettings.h"
#include "platform/gfx/Shader.h"

namespace render {

void LookAlong(engine::Transform& transform, glm::vec3 forward) {
  // The direction may have any length except zero, which would normalize to NaN.
  forward = glm::normalize(forward);
  // A forward nearly parallel to the up vector leaves the look rotation undefined, so a steep one
  // such as (0, -1, 0) takes +Z as up.
  const glm::vec3 up = std::abs(forward.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  transform.SetLocalRotation(glm::quatLookAtLH(forward, up));
}

gfx::Camera* AddCamera(const std::string& name, glm::vec3 eye, glm::vec3 target,
                       engine::SceneObject* parent) {
  auto* o = engine::SceneObject::Create(name, parent);
  o->transform().SetLocalPosition(eye);
  // `target` shares the parent's space with `eye` and must differ from it, or the direction has no
  // length.
  LookAlong(o->transform(), target - eye);
  return o->AddComponent<gfx::Camera>();
}

gfx::Light* AddLight(const std::string& name, gfx::LightType type, glm::vec3 position,
                     glm::vec3 direction, engine::SceneObject* parent) {
  auto* o = engine::SceneObject::Create(name, parent);
  o->transform().SetLocalPosition(position);
  LookAlong(o->transform(), direction);
  auto* light = o->AddComponent<gfx::Light>();
  light->type = type;
  return light;
}

gfx::Light* AddSun(glm::vec3 direction, engine::SceneObject* parent) {
  return AddLight("Sun", gfx::LightType::Directional, glm::vec3(0.0f), direction, parent);
}

gfx::Material* SetGradientSky(glm::vec3 sunDirection) {
  auto* sky =
      gfx::Assets::Adopt(std::make_unique<gfx::Material>(gfx::Shader::Find("Skybox/Gradient")));
  // Negated to point towards the sun: light travelling along (0, -2, 0) gives (0, 1, 0, 0).
  sky->SetVector("_SunDirection", glm::vec4(-glm::normalize(sunDirection), 0.0f));
  gfx::RenderSettings::SetSkybox(sky);
  return sky;
}

gfx::Material* LitMaterial(const gfx::Color& baseColor, float smoothness) {
  // Every call makes a new material, so changing one result leaves the others alone.
  auto* m = gfx::Assets::Adopt(std::make_unique<gfx::Material>(gfx::Shader::Find("Standard/Lit")));
  m->SetColor("_BaseColor", baseColor);
  m->SetFloat("_Smoothness", smoothness);
  return m;
}

engine::SceneObject* Shape(const std::string& name, gfx::Mesh* mesh, gfx::Material* material,
                           glm::vec3 position, glm::vec3 scale, engine::SceneObject* parent) {
  auto* o = engine::SceneObject::Create(name, parent);
  o->transform().SetLocalPosition(position);
  o->transform().SetLocalScale(scale);
  auto* r = o->AddComponent<gfx::MeshRenderer>();
  r->SetMesh(mesh);
  r->SetMaterial(material);
  return o;
}

}  // namespace render
