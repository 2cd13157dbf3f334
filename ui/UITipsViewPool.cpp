#include "ui/UITipsViewPool.h"

#include <algorithm>

#include "platform/engine/EngineLog.h"

namespace ui {

WRENHOLD_COMPONENT(UITipsViewPool);

UITipsViewPool::TemplateSource& UITipsViewPool::templateSource() {
  static auto* source = new TemplateSource();
  return *source;
}

void UITipsViewPool::SetTemplateSource(TemplateSource source) {
  templateSource() = std::move(source);
}

bool UITipsViewPool::EnsureTemplate() {
  if (mCacheObj) return true;
  TemplateSource& source = templateSource();
  engine::SceneObject* clone = source ? source(sceneObject()) : nullptr;
  if (!clone) return false;
  // The cached template sits under the pool, outside the interface: hidden, so it is not drawn.
  clone->SetActive(false);
  mCacheObj = clone;
  return true;
}

engine::SceneObject* UITipsViewPool::LayerObject(const UITipsViewBase& view) {
  return UILayerMgr::Instance().GetParent(view.PanelLayerType());
}

void UITipsViewPool::PushUITipPanel(UITipsViewBase* view) {
  if (!view || view->mKind < 0) return;
  auto kind = static_cast<TipsViewType>(view->mKind);
  ViewList& shown = mShowTipsList[kind];
  auto it =
      std::find_if(shown.begin(), shown.end(),
                   [view](const std::unique_ptr<UITipsViewBase>& v) { return v.get() == view; });
  if (it == shown.end()) return;  // not on screen (already back): queuing it twice would share it
  std::unique_ptr<UITipsViewBase> owned = std::move(*it);
  shown.erase(it);
  if (engine::SceneObject* root = owned->UIPrefab()) {
    widgets::WidgetTools::SetParent(&transform(), root);
    owned->OnRecycle();
    root->SetActive(false);  // waits hidden: under the pool it is outside the interface
  }
  mPoolTipsList[kind].push_back(std::move(owned));
}

void UITipsViewPool::OnMgrDestroy() {
  mShowTipsList.clear();
  mPoolTipsList.clear();
}

}  // namespace ui
