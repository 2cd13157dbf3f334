#pragma once

// Scenes built in code: the player's sample scene, the demo game's scene, test fixtures and
// benchmarks place their cameras, lights and shapes with these. An object goes into the current
// scene, under `parent` when one is given; a material made here is adopted by gfx::Assets and
// lives until it is destroyed. Directions need not be of unit length.

#include <glm/vec3.hpp>
#include <string>

// What the builders return, ready for the caller's own settings.
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Light.h"
#include "platform/gfx/Types.h"

namespace gfx {
class Material;
class Mesh;
}  // namespace gfx

namespace render {

// Turns `transform` to look along `forward`; looking straight up or down, its up is +z.
void LookAlong(engine::Transform& transform, glm::vec3 forward);

// A camera at `eye` looking at `target`, with the camera's defaults otherwise.
gfx::Camera* AddCamera(const std::string& name, glm::vec3 eye, glm::vec3 target,
                       engine::SceneObject* parent = nullptr);

// A light of `type` at `position` whose light travels along `direction`, with the light's
// defaults otherwise.
gfx::Light* AddLight(const std::string& name, gfx::LightType type, glm::vec3 position,
                     glm::vec3 direction, engine::SceneObject* parent = nullptr);
// The scene's "Sun": a directional light at the origin, its light travelling along `direction`.
gfx::Light* AddSun(glm::vec3 direction, engine::SceneObject* parent = nullptr);

// A "Skybox/Gradient" sky with its sun where a light travelling along `sunDirection` comes
// from, made the scene's sky box.
gfx::Material* SetGradientSky(glm::vec3 sunDirection);

// A "Standard/Lit" material.
gfx::Material* LitMaterial(const gfx::Color& baseColor, float smoothness);

// An object drawing `mesh` with `material`.
engine::SceneObject* Shape(const std::string& name, gfx::Mesh* mesh, gfx::Material* material,
                           glm::vec3 position, glm::vec3 scale = glm::vec3(1.0f),
                           engine::SceneObject* parent = nullptr);

}  // namespace render
