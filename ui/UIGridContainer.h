#pragma once

#include <vector>

#include "platform/engine/SceneObject.h"
#include "widgets/kit/UIGrid.h"

namespace ui {

// Base of the grid containers: a grid that shows `maxCount` cells.
class UIGridContainerBase : public widgets::kit::UIGrid {
 public:
  int maxCount = 0;
  // Cells side by side by their own widths (plus 20); a cell starts a new row when its position
  // plus half its width reaches `maxwidth` (below 1: no wrapping), unless it is the row's first.
  bool widthDependLength = false;
  float maxwidth = 0.0f;
  static constexpr float kWidthGap = 20.0f;

  int MaxCount() const { return maxCount; }
  // Rebuilds the cells when the count changes, and only then.
  void SetMaxCount(int value);

  virtual std::vector<engine::ObjectRef<engine::SceneObject>>& GetControlList();
  void OnStart() override;
  // Places the cells of the control list (nothing for the Free arrangement).
  virtual void OnResetPosition();
  virtual void OnRebuildCells() {}
  // OnRebuildCells, the grid marked started, OnResetPosition.
  virtual void RebuildCells();
  virtual void ClearObject() {}
  void OnDestroy() override {}
  bool started() const { return mStarted; }

  void ReadFields(const nlohmann::json& fields) override;

 protected:
  bool mStarted = false;

 private:
  void PlaceByWidth(std::span<engine::Transform* const> cells) const;
  std::vector<engine::ObjectRef<engine::SceneObject>> mNoCells;
};

// A grid of clones of the cell template `controlTemplate`. Surplus cells are hidden and kept
// for reuse; missing ones come from the hidden ones first, then from the template.
class UIGridContainer : public UIGridContainerBase {
 public:
  int oldMaxCount = 0;
  std::vector<engine::ObjectRef<engine::SceneObject>> controlList;
  engine::ObjectRef<engine::SceneObject> controlTemplate;

  std::vector<engine::ObjectRef<engine::SceneObject>>& GetControlList() override {
    return controlList;
  }
  const std::vector<engine::ObjectRef<engine::SceneObject>>& hiddenCells() const { return mHidden; }
  void OnRebuildCells() override;
  void OnResetPosition() override;
  // Destroys every cell, shown and hidden.
  void ClearObject() override;

  void ReadFields(const nlohmann::json& fields) override;
  void RemapReferences(const engine::CloneMap& map) override;

 private:
  std::vector<engine::ObjectRef<engine::SceneObject>> mHidden;
  std::string templatePath;
};

}  // namespace ui
