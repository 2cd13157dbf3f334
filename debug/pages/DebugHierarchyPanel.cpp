#include "debug/pages/DebugHierarchyPanel.h"

#include <string>
#include <vector>

#include "debug/window/DebugTool.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/gui/GUI.h"

namespace RJFramework {
namespace {

constexpr glm::vec4 kInactiveTint{0.5f, 0.5f, 0.5f, 1};
constexpr glm::vec4 kWhite{1, 1, 1, 1};

}  // namespace

using gui::Layout;

DebugHierarchyPanel::DebugHierarchyPanel() {
  // The scene that holds kept objects is learnt from one: made, kept, asked, destroyed.
  engine::SceneObject* temp = engine::SceneObject::Create("Temp");
  temp->KeepAcrossLoads();
  m_KeptAcrossLoadsScene = device::SceneInfo::SceneOf(temp);
  engine::Object::Destroy(temp);
}

bool DebugHierarchyPanel::HoldsTheWindow(const engine::SceneObject* go) {
  if (!DebugTool::hasInstance()) return false;
  const engine::Transform& window = DebugTool::instance()->transform();
  return window.IsChildOf(&go->transform());  // itself included
}

void DebugHierarchyPanel::DrawContent() {
  std::erase_if(m_Expends, [](const auto& entry) { return !entry.second; });
  for (int i = 0; i < device::SceneInfo::sceneCount(); ++i)
    DrawScene(device::SceneInfo::GetSceneAt(i));
  DrawScene(m_KeptAcrossLoadsScene);
}

void DebugHierarchyPanel::DrawScene(const device::Scene& scene) {
  Layout::Label("<b>Scene " + scene.name() + "</b>");
  Layout::BeginColumn(gui::Gui::skin().box);
  for (engine::SceneObject* root : scene.rootObjects()) DrawItem(root, 0);
  Layout::EndColumn();
}

void DebugHierarchyPanel::DrawItem(engine::SceneObject* go, int depth) {
  const bool expended = IsExpended(go);
  Layout::BeginRow();
  Layout::Space(depth * INDENT_WIDTH);
  if (go->transform().childCount() > 0) {
    if (Layout::Button(expended ? "-" : "+", {Layout::Width(EXPAND_BUTTON_WIDTH)}))
      ToggleExpended(go);
  } else {
    // An empty cell of the button's size, then as much blank again.
    gui::Rect cell = gui::Layout::ReserveRect("+", gui::Gui::skin().button,
                                              {Layout::Width(EXPAND_BUTTON_WIDTH)});
    Layout::Space(cell.width);
  }
  gui::Gui::SetTint(go->activeInHierarchy() ? kWhite : kInactiveTint);
  Layout::Label(go->name(), {Layout::ExpandWidth(true)});
  gui::Gui::SetTint(kWhite);
  if (Layout::Button(go->activeSelf() ? "√" : "×", {Layout::Width(ACTIVE_BUTTON_WIDTH)}))
    SwitchActive(go);
  Layout::EndRow();
  if (!expended) return;
  std::vector<engine::SceneObject*> children;
  for (engine::Transform* child : go->transform().children())
    children.push_back(child->sceneObject());
  for (engine::SceneObject* child : children) DrawItem(child, depth + 1);
}

bool DebugHierarchyPanel::IsExpended(const engine::SceneObject* go) const {
  auto it = m_Expends.find(go->GetInstanceID());
  return it != m_Expends.end() && it->second.get() == go;
}

void DebugHierarchyPanel::ToggleExpended(engine::SceneObject* go) {
  if (IsExpended(go))
    m_Expends.erase(go->GetInstanceID());
  else
    m_Expends[go->GetInstanceID()] = go;
}

void DebugHierarchyPanel::SwitchActive(engine::SceneObject* go) {
  if (go->activeSelf() && HoldsTheWindow(go)) {
    engine::EngineLog::Warning("Hierarchy: \"" + go->name() +
                               "\" holds the debug window and stays on");
    return;
  }
  go->SetActive(!go->activeSelf());
}

}  // namespace RJFramework
