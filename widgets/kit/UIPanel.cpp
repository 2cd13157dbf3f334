/*
 * Keeps the list of enabled panels in drawing order and turns each panel's widgets into batches
 * once a frame. Setters and enable or disable calls mostly just raise flags, and UpdateAll does
 * the work: it refreshes the panels one by one, then numbers their render queues in a single
 * sequence. Within a panel, widgets are sorted, split into runs of one texture, and each run is
 * merged by a UIDrawCall. Batches refer to widgets by index range, so a change of widget order
 * calls for a rebuild.
 */
#include "widgets/kit/UIPanel.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/engine/SceneObject.h"
#include "widgets/kit/DynamicFont.h"
#include "widgets/kit/Fields.h"
#include "widgets/kit/UIWidget.h"

namespace widgets::kit {
namespace {
struct PanelList {
  std::vector<UIPanel*> panels;
  bool dirty = false;
};
PanelList& panelList() {
  // Allocated once and never freed, so a panel torn down during program exit can still reach the
  // list.
  static auto* l = new PanelList();
  return *l;
}

bool DrawsBefore(const UIPanel* a, const UIPanel* b) {
  if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
  if (a->depth() != b->depth()) return a->depth() < b->depth();
  // The instance ID settles ties, so panels with equal order and depth keep the same sequence from
  // one sort to the next.
  return a->GetInstanceID() < b->GetInstanceID();
}

bool WidgetBefore(const widgets::kit::UIWidget* a, const widgets::kit::UIWidget* b) {
  if (a->depth() != b->depth()) return a->depth() < b->depth();
  // At equal depth, sorting by texture address puts equal textures side by side. Textures A, B, A
  // on one depth then form two batches instead of three; the address order itself has no meaning.
  if (a->mainTexture() != b->mainTexture()) return a->mainTexture() < b->mainTexture();
  return a->GetInstanceID() < b->GetInstanceID();
}
}  // namespace

WRENHOLD_COMPONENT(UIPanel);

PanelStats& UIPanel::stats() {
  static PanelStats s;
  return s;
}

// Sorts lazily, so several depth changes cost one sort. The result refers to the live list, which
// enabling or disabling a panel modifies, so don't do either while iterating over it.
const std::vector<UIPanel*>& UIPanel::list() {
  PanelList& l = panelList();
  if (l.dirty) {
    std::sort(l.panels.begin(), l.panels.end(), DrawsBefore);
    l.dirty = false;
  }
  return l.panels;
}

UIPanel* UIPanel::Find(engine::SceneObject* object) {
  for (engine::SceneObject* o = object; o; o = o->parent())
    if (auto* p = o->GetComponent<UIPanel>()) return p;
  return nullptr;
}

void UIPanel::SetAlpha(float value) {
  value = std::clamp(value, 0.0f, 1.0f);
  if (value == mAlpha) return;
  mAlpha = value;
  MarkWidgetsChanged();
}

float UIPanel::CalculateFinalAlpha() const {
  // The search starts at the parent because Find also checks the object it is given and would
  // return this panel again. Alphas multiply up the chain: 0.5 inside a panel of 0.5 gives 0.25.
  engine::SceneObject* parent = sceneObject()->parent();
  UIPanel* above = parent ? Find(parent) : nullptr;
  return mAlpha * (above ? above->CalculateFinalAlpha() : 1.0f);
}

void UIPanel::SetDepth(int depth) {
  if (depth == mDepth) return;
  mDepth = depth;
  panelList().dirty = true;
}

void UIPanel::SetSortingOrder(int order) {
  if (order == mSortingOrder) return;
  mSortingOrder = order;
  panelList().dirty = true;
}

std::array<glm::vec3, 4> UIPanel::localCorners() const {
  // Without clipping a panel has no extent of its own.
  return {glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f)};
}

void UIPanel::MarkWidgetsChanged() {
  for (widgets::kit::UIWidget* w : *widgets_) w->mChanged = true;
  // Disabled panels are not on this list; they mark their own widgets when they are enabled.
  for (UIPanel* p : panelList().panels)
    if (p != this && p->transform().IsChildOf(&transform()))
      for (widgets::kit::UIWidget* w : *p->widgets_) w->mChanged = true;
}

void UIPanel::AddWidget(widgets::kit::UIWidget* w) {
  if (std::find(widgets_->begin(), widgets_->end(), w) != widgets_->end()) return;
  widgets_->push_back(w);
  sortWidgets_ = true;
}

void UIPanel::RemoveWidget(widgets::kit::UIWidget* w) {
  auto it = std::find(widgets_->begin(), widgets_->end(), w);
  if (it == widgets_->end()) return;
  widgets_->erase(it);
  w->drawCall = nullptr;
  rebuild_ = true;
}

// Takes over the widgets whose nearest panel is now this one, such as those an outer panel held
// before. Widgets under a nested panel are skipped because Find stops at that panel. The old panel
// has to release a widget before mPanel is overwritten, or it would remain in both lists.
void UIPanel::AdoptWidgetsBelow() {
  for (widgets::kit::UIWidget* w :
       sceneObject()->GetComponentsInChildren<widgets::kit::UIWidget>()) {
    if (w->mPanel.value == this || !w->isActiveAndEnabled()) continue;
    if (Find(w->sceneObject()) != this) continue;
    if (w->mPanel.value) w->mPanel.value->RemoveWidget(w);
    w->mPanel = this;
    w->mChanged = true;
    AddWidget(w);
  }
}

void UIPanel::OnEnable() {
  PanelList& l = panelList();
  l.panels.push_back(this);
  l.dirty = true;
  // A marker value that makes the next UpdateSelf refresh the matrix and place the batches, even
  // if the transform has not moved.
  syncedVersion_ = ~0u;
  sortWidgets_ = true;
  rebuild_ = true;
  AdoptWidgetsBelow();
  MarkWidgetsChanged();
  for (auto& dc : *drawCalls_) dc->SetVisible(true);
}

void UIPanel::OnDisable() {
  auto& v = panelList().panels;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  // Batches are hidden rather than destroyed, so their buffers can be used again when the panel is
  // enabled.
  for (auto& dc : *drawCalls_) dc->SetVisible(false);
}

void UIPanel::OnDestroy() {
  // The widgets may outlive the panel, so their links to it and to its batches are cut before the
  // batches are freed.
  for (widgets::kit::UIWidget* w : *widgets_) {
    w->mPanel = nullptr;
    w->drawCall = nullptr;
    w->mCheckedVersion = ~0u;  // look for another panel at the next update
  }
  widgets_->clear();
  drawCalls_->clear();
}

void UIPanel::OnLateUpdate() {
  // The panel drawn first updates them all, once a frame.
  const auto& panels = list();
  if (!panels.empty() && panels.front() == this) UpdateAll();
}

void UIPanel::ReadFields(const nlohmann::json& fields) {
  UIRect::ReadFields(fields);
  ReadField(fields, "alpha", mAlpha);
  ReadField(fields, "depth", mDepth);
  ReadField(fields, "sortingOrder", mSortingOrder);
}

void UIPanel::UpdateAll() {
  const auto& panels = list();
  for (UIPanel* p : panels) p->UpdateSelf();
  // Numbering waits until the panels are updated, since a rebuild can change how many batches one
  // has. If the first panel has two, they get 3000 and 3001, and the next panel starts at 3002.
  int queue = kStartingRenderQueue;
  for (UIPanel* p : panels)
    for (auto& dc : *p->drawCalls_) {
      dc->SetRenderQueue(queue++);
      dc->SetSortingOrder(p->sortingOrder());
    }
  // Glyphs the labels asked for this frame reach the GPU once, before anything draws.
  DynamicFont::UploadChangedTextures();
}

// The steps depend on their order: the matrix must be current before widgets move their vertices
// into panel space, sorting must precede the cutting into index ranges, and the rebuild must
// precede the fills because it marks its batches dirty.
void UIPanel::UpdateSelf() {
  unsigned version = transform().version();
  int layer = sceneObject()->layer();
  if (version != syncedVersion_ || layer != syncedLayer_) {
    syncedVersion_ = version;
    syncedLayer_ = layer;
    worldToLocal_ = transform().worldToLocalMatrix();
    for (auto& dc : *drawCalls_) dc->SyncTransform(transform(), layer);
  }
  if (sortWidgets_) {
    std::sort(widgets_->begin(), widgets_->end(), WidgetBefore);
    sortWidgets_ = false;
    rebuild_ = true;
  }
  for (widgets::kit::UIWidget* w : *widgets_)
    if (w->UpdateGeometry(worldToLocal_, version) && w->drawCall) w->drawCall->dirty = true;
  // A texture made after the batches were formed (device started late) needs new batches.
  for (auto& dc : *drawCalls_)
    if (dc->widgetCount > 0 && (*widgets_)[dc->firstWidget]->mainTexture() != dc->texture())
      rebuild_ = true;
  if (rebuild_) RebuildDrawCalls();
  for (auto& dc : *drawCalls_) {
    if (!dc->dirty) continue;
    dc->Fill(std::span<widgets::kit::UIWidget* const>(widgets_->data() + dc->firstWidget,
                                                      dc->widgetCount));
    dc->dirty = false;
    ++stats().drawCallFills;
  }
}

void UIPanel::RebuildDrawCalls() {
  rebuild_ = false;
  ++stats().batchRebuilds;
  auto& calls = *drawCalls_;
  auto& list = *widgets_;
  std::size_t used = 0;
  // Each pass takes the longest run of one texture. Textures A, A, B, A give the ranges 0 to 1, 2,
  // and 3; the last A stays separate because merging it would change the drawing order.
  for (std::size_t i = 0; i < list.size();) {
    gfx::Texture* tex = list[i]->mainTexture();
    std::size_t j = i + 1;
    while (j < list.size() && list[j]->mainTexture() == tex) ++j;
    if (used == calls.size()) {
      calls.push_back(std::make_unique<UIDrawCall>());
      // UpdateSelf places batches only when the transform or layer changes, so a new one has to be
      // placed here.
      calls.back()->SyncTransform(transform(), sceneObject()->layer());
    }
    UIDrawCall* dc = calls[used++].get();
    dc->SetTexture(tex);
    dc->firstWidget = static_cast<int>(i);
    dc->widgetCount = static_cast<int>(j - i);
    dc->dirty = true;
    for (std::size_t k = i; k < j; ++k) list[k]->drawCall = dc;
    i = j;
  }
  // Drops surplus batches. The loop has already pointed each listed widget at a batch that is
  // kept.
  calls.resize(used);
}

}  // namespace widgets::kit
