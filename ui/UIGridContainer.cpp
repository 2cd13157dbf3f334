/*
 * Keeps the number of a grid's cells equal to maxCount and lays them out. A rebuild first lets
 * OnRebuildCells adjust the control list, then positions what GetControlList returns, by widget
 * width or on a raster, and last shifts the block to the pivot. Reading the fields builds nothing:
 * the first build comes from OnStart, or earlier from a call that changes the count.
 */
#include "ui/UIGridContainer.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "widgets/kit/Fields.h"
#include "widgets/kit/ObjectPath.h"
#include "widgets/kit/UIWidget.h"

namespace ui {
namespace {
float WidgetWidth(engine::Transform* cell) {
  auto* w = cell->sceneObject()->GetComponent<widgets::kit::UIWidget>();
  if (!w) w = cell->sceneObject()->GetComponentInChildren<widgets::kit::UIWidget>();
  // A cell without a widget counts as 0 wide, so the next one starts just kWidthGap further on.
  return w ? static_cast<float>(w->width()) : 0.0f;
}
}  // namespace

WRENHOLD_COMPONENT(UIGridContainer);

void UIGridContainerBase::SetMaxCount(int value) {
  if (value == maxCount) return;
  maxCount = value;
  RebuildCells();
}

std::vector<engine::ObjectRef<engine::SceneObject>>& UIGridContainerBase::GetControlList() {
  return mNoCells;
}

void UIGridContainerBase::OnStart() {
  // A count set before the start has already built the cells, and they are not built twice.
  if (!mStarted) RebuildCells();
}

void UIGridContainerBase::RebuildCells() {
  OnRebuildCells();
  mStarted = true;
  OnResetPosition();
}

void UIGridContainerBase::OnResetPosition() {
  if (arrangement == Arrangement::Free) return;
  std::vector<engine::Transform*> cells;
  for (auto& ref : GetControlList())
    if (engine::SceneObject* o = ref.get()) cells.push_back(&o->transform());
  if (widthDependLength)
    PlaceByWidth(cells);
  else
    PlaceOnRaster(cells);
  ShiftToPivot(cells);
}

void UIGridContainerBase::PlaceByWidth(std::span<engine::Transform* const> cells) const {
  float x = 0.0f;
  int row = 0;
  for (engine::Transform* t : cells) {
    float w = WidgetWidth(t);
    // A row's first cell stays on it however wide it is: wrapping it would leave the row empty
    // and push the whole block down a line.
    if (maxwidth >= 1.0f && x > 0.0f && x + w * 0.5f >= maxwidth) {
      // With maxwidth 250 and cells 100 wide, x runs 0, 120, 240; the third gives 240 + 50 = 290,
      // so it moves to x 0 on row 1, at y -cellHeight.
      x = 0.0f;
      ++row;
    }
    t->SetLocalPosition({x, -cellHeight * row, t->localPosition().z});
    x += w + kWidthGap;
  }
}

void UIGridContainerBase::ReadFields(const nlohmann::json& fields) {
  UIGrid::ReadFields(fields);
  widgets::kit::ReadField(fields, "maxCount", maxCount);
  widgets::kit::ReadField(fields, "widthDependLength", widthDependLength);
  widgets::kit::ReadField(fields, "maxwidth", maxwidth);
}

void UIGridContainer::OnRebuildCells() {
  widgets::kit::ResolveOnce(sceneObject(), controlTemplate, templatePath);
  engine::SceneObject* tmpl = controlTemplate.get();
  if (!tmpl) return;
  // Cells destroyed by others are gone from the lists.
  auto gone = [](const engine::ObjectRef<engine::SceneObject>& r) { return !r; };
  // Both lists must be purged before the loops below, which call methods on the cells they take
  // out without a null check.
  controlList.erase(std::remove_if(controlList.begin(), controlList.end(), gone),
                    controlList.end());
  mHidden.erase(std::remove_if(mHidden.begin(), mHidden.end(), gone), mHidden.end());
  oldMaxCount = static_cast<int>(controlList.size());
  int want = std::max(0, maxCount);
  while (static_cast<int>(controlList.size()) > want) {
    engine::SceneObject* cell = controlList.back().get();
    controlList.pop_back();
    cell->SetActive(false);
    mHidden.push_back(cell);
  }
  while (static_cast<int>(controlList.size()) < want) {
    engine::SceneObject* cell = nullptr;
    if (!mHidden.empty()) {
      // Going from 5 cells to 2 hides cells 4, 3 and 2 in that order, and growing to 3 then takes
      // cell 4: a reused cell can come back at another index, so callers must fill it again.
      cell = mHidden.front().get();
      mHidden.erase(mHidden.begin());
    } else {
      cell = engine::Instantiate(tmpl, sceneObject());
    }
    cell->transform().SetParent(&transform(), false);
    cell->transform().SetLocalScale(glm::vec3(1.0f));
    cell->transform().SetLocalPosition(glm::vec3(0.0f));
    controlList.push_back(cell);
    cell->SetActive(true);
  }
  tmpl->SetActive(false);
}

void UIGridContainer::OnResetPosition() {
  if (controlTemplate) UIGridContainerBase::OnResetPosition();
}

// maxCount keeps its value, so SetMaxCount with the same number builds nothing afterwards;
// RebuildCells does.
void UIGridContainer::ClearObject() {
  for (auto* list : {&controlList, &mHidden}) {
    for (auto& ref : *list) engine::Object::Destroy(ref.get());
    list->clear();
  }
}

void UIGridContainer::ReadFields(const nlohmann::json& fields) {
  UIGridContainerBase::ReadFields(fields);
  // The field is a path, kept as text until OnRebuildCells resolves it to the template object.
  widgets::kit::ReadField(fields, "controlTemplate", templatePath);
}

void UIGridContainer::RemapReferences(const engine::CloneMap& map) {
  map.Remap(controlTemplate);
  // Hidden cells are remapped too, since a later rebuild puts them back into use.
  for (auto* list : {&controlList, &mHidden})
    for (auto& ref : *list) map.Remap(ref);
}

}  // namespace ui
