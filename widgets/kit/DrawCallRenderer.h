#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <span>

#include "platform/engine/Object.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine
namespace gfx {
class Texture;
class Mesh;
class Material;
class MeshRenderer;
}  // namespace gfx

namespace widgets::kit {

// The graphics side of a draw call: a mesh renderer on a scene object of its own, with the
// batch's mesh and a material of the UI shader in the batch's render queue.
class DrawCallRenderer {
 public:
  // True while a graphics device runs; without one the batches stay on the CPU.
  static bool Available();

  DrawCallRenderer();
  ~DrawCallRenderer();
  DrawCallRenderer(const DrawCallRenderer&) = delete;
  DrawCallRenderer& operator=(const DrawCallRenderer&) = delete;

  void SetTexture(gfx::Texture* texture);
  void SetRenderQueue(int queue);
  void SetSortingOrder(int order);
  void SetVisible(bool visible);
  void SyncTransform(const engine::Transform& panel, int layer);
  void Upload(std::span<const glm::vec3> verts, std::span<const glm::vec2> uvs,
              std::span<const glm::vec4> cols, std::span<const std::uint32_t> indices);
  engine::SceneObject* object() const { return object_.get(); }

 private:
  void ApplyVisibility();
  engine::ObjectRef<engine::SceneObject> object_;
  gfx::MeshRenderer* renderer_ = nullptr;
  std::unique_ptr<gfx::Mesh> mesh_;
  std::unique_ptr<gfx::Material> material_;
  bool visible_ = true;
  bool empty_ = true;
};

}  // namespace widgets::kit
