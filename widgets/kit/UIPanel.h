#pragma once

#include <memory>
#include <vector>

#include "widgets/kit/Transient.h"
#include "widgets/kit/UIDrawCall.h"
#include "widgets/kit/UIRect.h"

namespace widgets::kit {

class UIWidget;

// Counters of the panels' work, for tests and benchmarks.
struct PanelStats {
  long widgetFills = 0;    // widgets whose geometry was built again
  long drawCallFills = 0;  // batches merged again
  long batchRebuilds = 0;  // panels that re-grouped their widgets into batches
};

// Draws the widgets below it (down to the next panel) in depth order, batched into draw calls.
// Panels are drawn by depth (sorting order first); every draw call gets its own render queue
// from 3000 up in that order, so a deeper panel is always on top. Clipping is not supported.
class UIPanel : public UIRect {
 public:
  static constexpr int kStartingRenderQueue = 3000;

  float mAlpha = 1.0f;
  int mDepth = 0;
  int mSortingOrder = 0;

  float alpha() const override { return mAlpha; }
  void SetAlpha(float value) override;
  float CalculateFinalAlpha() const override;
  int depth() const { return mDepth; }
  void SetDepth(int depth);
  int sortingOrder() const { return mSortingOrder; }
  void SetSortingOrder(int order);
  std::array<glm::vec3, 4> localCorners() const override;

  const std::vector<UIWidget*>& widgets() const { return *widgets_; }
  const std::vector<std::unique_ptr<UIDrawCall>>& drawCalls() const { return *drawCalls_; }

  void AddWidget(UIWidget* w);
  void RemoveWidget(UIWidget* w);
  void SortWidgets() { sortWidgets_ = true; }
  void RebuildAllDrawCalls() { rebuild_ = true; }
  // Marks every widget of this panel and of the panels below it to be filled again.
  void MarkWidgetsChanged();

  // The nearest panel at or above `object`, or null.
  static UIPanel* Find(engine::SceneObject* object);
  // Enabled panels in drawing order.
  static const std::vector<UIPanel*>& list();
  // Brings every panel's batches up to date and numbers the render queues. Runs once per
  // frame from the first panel's late update; tests may call it directly.
  static void UpdateAll();
  static PanelStats& stats();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnLateUpdate() override;
  void ReadFields(const nlohmann::json& fields) override;

 private:
  void UpdateSelf();
  void RebuildDrawCalls();
  void AdoptWidgetsBelow();

  Transient<std::vector<UIWidget*>> widgets_;
  Transient<std::vector<std::unique_ptr<UIDrawCall>>> drawCalls_;
  Transient<bool> sortWidgets_;
  Transient<bool> rebuild_;
  Transient<unsigned> syncedVersion_{~0u};
  Transient<int> syncedLayer_{-1};
  Transient<glm::mat4> worldToLocal_{glm::mat4(1.0f)};
};

}  // namespace widgets::kit
