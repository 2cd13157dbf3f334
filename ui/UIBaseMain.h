#pragma once

#include <string_view>

#include "core/TransformEx.h"
#include "platform/engine/SceneObject.h"
#include "ui/UILayerMgr.h"

namespace widgets::kit {
class UIPanel;
}

namespace ui {

class ScriptBinder;

// Base of the panels of the loaded code's panel framework: a plain object that drives one
// instance of its template (its root object), shown and hidden by the root panel's alpha.
class UIBaseMain {
 public:
  virtual ~UIBaseMain() = default;

  engine::SceneObject* UIPrefab() const { return mRoot.get(); }
  void SetUIPrefab(engine::SceneObject* root) { mRoot = root; }
  // The layer the panel is placed in.
  virtual UILayerType PanelLayerType() const { return UILayerType::Panel; }

  // Once, after the root exists: find the parts of the template.
  virtual void Init() {}
  // Activates the root and makes its panel opaque.
  virtual void Show();
  // Makes the root's panel transparent.
  virtual void Hide();

  // The panel on the root, or null.
  widgets::kit::UIPanel* UIPanel() const;
  // The root's binder, added when the template has none; null without a root.
  ScriptBinder* Binder() const;
  // The T at `path` below the root (the root itself for an empty path), or null.
  template <class T>
  T* Get(std::string_view path) const {
    engine::SceneObject* root = mRoot.get();
    return root ? core::TransformEx::Find<T>(&root->transform(), path) : nullptr;
  }

 protected:
  engine::ObjectRef<engine::SceneObject> mRoot;
};

}  // namespace ui
