/*
 * Shows and hides a panel through the alpha of its root's UIPanel, looking the component up on
 * each call instead of caching it.
 */
#include "ui/UIBaseMain.h"

#include "ui/ScriptBinder.h"
#include "widgets/kit/UIPanel.h"

namespace ui {

void UIBaseMain::Show() {
  engine::SceneObject* root = mRoot.get();
  if (!root) return;
  if (!root->activeSelf()) root->SetActive(true);
  if (auto* panel = UIPanel()) panel->SetAlpha(1.0f);
}

void UIBaseMain::Hide() {
  // The root's active flag is left alone, unlike a deactivation, which would cancel a pending
  // Binder run.
  if (auto* panel = UIPanel()) panel->SetAlpha(0.0f);
}

widgets::kit::UIPanel* UIBaseMain::UIPanel() const {
  return Get<widgets::kit::UIPanel>("");
}

ScriptBinder* UIBaseMain::Binder() const {
  engine::SceneObject* root = mRoot.get();
  if (!root) return nullptr;
  auto* binder = root->GetComponent<ScriptBinder>();
  return binder ? binder : root->AddComponent<ScriptBinder>();
}

}  // namespace ui
