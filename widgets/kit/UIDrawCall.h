#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <span>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/gfx/Texture.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine
namespace widgets::kit {

class UIWidget;

class DrawCallRenderer;

// One batch of a panel: consecutive widgets (by depth) that share a texture, merged into one
// mesh in the panel's space. It is drawn as a renderer on the panel's layer, in its own
// render queue.
class UIDrawCall {
 public:
  UIDrawCall();
  ~UIDrawCall();
  UIDrawCall(const UIDrawCall&) = delete;
  UIDrawCall& operator=(const UIDrawCall&) = delete;

  gfx::Texture* texture() const { return texture_.get(); }
  void SetTexture(gfx::Texture* texture);
  int renderQueue() const { return renderQueue_; }
  void SetRenderQueue(int queue);
  // The panel's sorting order, which the renderers are sorted by before the render queue.
  void SetSortingOrder(int order);

  // Merges the widgets' panel-space geometry (keeps capacity: no allocation when the size
  // does not grow) and hands it to the renderer.
  void Fill(std::span<UIWidget* const> widgets);
  // Places the batch where the panel is, on its layer.
  void SyncTransform(const engine::Transform& panel, int layer);
  void SetVisible(bool visible);

  const std::vector<glm::vec3>& verts() const { return verts_; }
  const std::vector<glm::vec2>& uvs() const { return uvs_; }
  const std::vector<glm::vec4>& cols() const { return cols_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }
  int quadCount() const { return static_cast<int>(verts_.size() / 4); }

  // The renderer's scene object, or null when nothing can be drawn (no graphics device).
  engine::SceneObject* rendererObject() const;

  // Panel bookkeeping.
  int firstWidget = 0;
  int widgetCount = 0;
  bool dirty = true;

 private:
  engine::ObjectRef<gfx::Texture> texture_;
  int renderQueue_ = 3000;
  int sortingOrder_ = 0;
  bool visible_ = true;
  const engine::Transform* synced_ = nullptr;  // the panel's transform (the panel owns us)
  int syncedLayer_ = 0;
  std::vector<glm::vec3> verts_;
  std::vector<glm::vec2> uvs_;
  std::vector<glm::vec4> cols_;
  std::vector<std::uint32_t> indices_;
  std::unique_ptr<DrawCallRenderer> renderer_;
};

}  // namespace widgets::kit
