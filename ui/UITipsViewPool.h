#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/CSGameMgrBase.h"
#include "platform/engine/SceneObject.h"
#include "ui/UILayerMgr.h"
#include "ui/UITipsView.h"
#include "widgets/WidgetTools.h"

namespace ui {

// The manager of the floating tips: for each kind of tip the views on screen and the idle ones
// kept for reuse. A full list drops new tips of the kinds 2 to 5 and reuses its oldest view
// for the kinds 0, 1 and 6.
class UITipsViewPool : public core::CSGameMgrBase<UITipsViewPool> {
 public:
  enum class TipsViewType : std::int32_t {
    Center = 0,
    LeftDown = 1,
    Down = 2,
    MoveUp = 3,
    MoveUpLingShi = 4,
    SeekTreasure = 5,
    RightMoveUp = 6,
  };
  static constexpr int MAX_POOL_COUNT = 5;
  static constexpr int MAX_POOL_LINGSHI_COUNT_DOWN = 10;
  // Key of the preloaded tip template among the shell's static resources.
  static constexpr int UI_TIPS = 22;

  UITipsViewPool() = default;
  // A copy would share no views: a cloned pool starts empty.
  UITipsViewPool(const UITipsViewPool&) = delete;

  using ViewList = std::vector<std::unique_ptr<UITipsViewBase>>;
  std::map<TipsViewType, std::deque<std::unique_ptr<UITipsViewBase>>> mPoolTipsList;
  std::map<TipsViewType, ViewList> mShowTipsList;
  engine::ObjectRef<engine::SceneObject> mCacheObj;

  static int MaxShown(TipsViewType kind) {
    return kind == TipsViewType::MoveUpLingShi ? MAX_POOL_LINGSHI_COUNT_DOWN : MAX_POOL_COUNT;
  }
  // The shown views of a kind, oldest first.
  ViewList& ShownTips(TipsViewType kind) { return mShowTipsList[kind]; }

  // A view to show a new tip on, or null (unknown kind, dropped tip, no template).
  template <class T>
  T* PopUITipPanel(TipsViewType kind);
  // An idle view of the kind, or a new one made from the tip template; null without one.
  template <class T>
  std::unique_ptr<T> LoadTips(TipsViewType kind);
  // Takes a shown view off the screen and keeps it idle for its kind.
  void PushUITipPanel(UITipsViewBase* view);

  // Clones the preloaded tip template under `parent`; null when there is none. The default
  // reads the static resource UI_TIPS; the boot or a test may set another.
  using TemplateSource = std::function<engine::SceneObject*(engine::SceneObject* parent)>;
  static void SetTemplateSource(TemplateSource source);

 protected:
  void OnMgrDestroy() override;

 private:
  bool EnsureTemplate();
  engine::SceneObject* LayerObject(const UITipsViewBase& view);
  static TemplateSource& templateSource();
};

template <class T>
T* UITipsViewPool::PopUITipPanel(TipsViewType kind) {
  int k = static_cast<int>(kind);
  if (k < 0 || k > 6) return nullptr;
  ViewList& shown = mShowTipsList[kind];
  if (static_cast<int>(shown.size()) < MaxShown(kind)) {
    std::unique_ptr<T> view = LoadTips<T>(kind);
    if (!view) return nullptr;
    T* raw = view.get();
    raw->mKind = k;
    shown.push_back(std::move(view));
    return raw;
  }
  if (kind != TipsViewType::Center && kind != TipsViewType::LeftDown &&
      kind != TipsViewType::RightMoveUp)
    return nullptr;  // the tip is dropped
  // The oldest view takes the new tip.
  std::unique_ptr<UITipsViewBase> oldest = std::move(shown.front());
  shown.erase(shown.begin());
  oldest->OnRecycle();
  engine::SceneObject* layer = LayerObject(*oldest);
  widgets::WidgetTools::SetParent(layer ? &layer->transform() : nullptr, oldest->UIPrefab());
  T* raw = dynamic_cast<T*>(oldest.get());
  shown.push_back(std::move(oldest));
  return raw;
}

template <class T>
std::unique_ptr<T> UITipsViewPool::LoadTips(TipsViewType kind) {
  auto& idle = mPoolTipsList[kind];
  if (!idle.empty() && dynamic_cast<T*>(idle.front().get())) {
    std::unique_ptr<T> view(static_cast<T*>(idle.front().release()));
    idle.pop_front();
    engine::SceneObject* layer = LayerObject(*view);
    widgets::WidgetTools::SetParent(layer ? &layer->transform() : nullptr, view->UIPrefab());
    view->UIPrefab()->SetActive(true);  // idle views wait hidden
    return view;
  }
  if (!EnsureTemplate()) return nullptr;
  auto view = std::make_unique<T>();
  view->SetUIPrefab(engine::Instantiate(mCacheObj.get(), sceneObject()));
  view->Init();
  view->Show();
  UILayerMgr::Instance().SetLayer(view->UIPrefab(), view->PanelLayerType());
  return view;
}

}  // namespace ui
