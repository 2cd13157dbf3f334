/*
 * Merges the panel-space geometry of a run of widgets into shared vertex, UV, colour and index
 * arrays and hands them to a renderer. The renderer is created by the first fill that finds one
 * available, and each setter stores its value before forwarding it, so state set earlier is
 * replayed at creation. Fill reads panelVerts, so the widgets' geometry has to be moved into panel
 * space beforehand.
 */
#include "widgets/kit/UIDrawCall.h"

#include "widgets/kit/DrawCallRenderer.h"
#include "widgets/kit/UIWidget.h"

namespace widgets::kit {

UIDrawCall::UIDrawCall() = default;
UIDrawCall::~UIDrawCall() = default;

void UIDrawCall::SetTexture(gfx::Texture* texture) {
  if (texture_.get() == texture) return;
  texture_ = texture;
  if (renderer_) renderer_->SetTexture(texture);
}

void UIDrawCall::SetRenderQueue(int queue) {
  if (queue == renderQueue_) return;
  renderQueue_ = queue;
  if (renderer_) renderer_->SetRenderQueue(queue);
}

void UIDrawCall::SetSortingOrder(int order) {
  if (order == sortingOrder_) return;
  sortingOrder_ = order;
  if (renderer_) renderer_->SetSortingOrder(order);
}

void UIDrawCall::Fill(std::span<widgets::kit::UIWidget* const> widgets) {
  verts_.clear();
  uvs_.clear();
  cols_.clear();
  for (const widgets::kit::UIWidget* w : widgets) {
    const UIGeometry& g = w->geometry();
    verts_.insert(verts_.end(), g.panelVerts.begin(), g.panelVerts.end());
    uvs_.insert(uvs_.end(), g.uvs.begin(), g.uvs.end());
    cols_.insert(cols_.end(), g.cols.begin(), g.cols.end());
  }
  std::size_t quads = verts_.size() / 4;
  // Indices depend on the quad count alone, so they are kept while it stays the same. The quad
  // with q = 2 starts at vertex 8 and gives 8, 9, 10 and 10, 11, 8, two triangles sharing the
  // diagonal.
  if (indices_.size() != quads * 6) {
    indices_.resize(quads * 6);
    for (std::size_t q = 0; q < quads; ++q) {
      auto base = static_cast<std::uint32_t>(q * 4);
      std::uint32_t* i = &indices_[q * 6];
      i[0] = base;
      i[1] = base + 1;
      i[2] = base + 2;
      i[3] = base + 2;
      i[4] = base + 3;
      i[5] = base;
    }
  }
  if (!renderer_ && DrawCallRenderer::Available()) {
    renderer_ = std::make_unique<DrawCallRenderer>();
    renderer_->SetTexture(texture_.get());
    renderer_->SetRenderQueue(renderQueue_);
    renderer_->SetSortingOrder(sortingOrder_);
    renderer_->SetVisible(visible_);
    if (synced_) renderer_->SyncTransform(*synced_, syncedLayer_);
  }
  if (renderer_) renderer_->Upload(verts_, uvs_, cols_, indices_);
}

void UIDrawCall::SyncTransform(const engine::Transform& panel, int layer) {
  // The address is kept, not a copy, because a later Fill may need it to place a new renderer, so
  // the transform must still exist then.
  synced_ = &panel;
  syncedLayer_ = layer;
  if (renderer_) renderer_->SyncTransform(panel, layer);
}

void UIDrawCall::SetVisible(bool visible) {
  visible_ = visible;
  if (renderer_) renderer_->SetVisible(visible);
}

engine::SceneObject* UIDrawCall::rendererObject() const {
  return renderer_ ? renderer_->object() : nullptr;
}

}  // namespace widgets::kit
