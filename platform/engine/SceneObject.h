#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"

namespace engine {

// A node of the scene tree: a transform, components, an active flag and a layer.
// Scene objects are owned by the world; hold them through ObjectRef or a raw pointer that you
// drop when the object is destroyed.
class SceneObject : public Object {
 public:
  // Creates an active object under `parent` (nullptr: a root of the current scene).
  static SceneObject* Create(std::string name, SceneObject* parent = nullptr);
  // Finds an active object by path from a root ("UI Root/Camera"); a leading '/' is allowed.
  static SceneObject* Find(std::string_view path);

  ~SceneObject() override;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  SceneObject* parent() const;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  // Survives scene loads (roots only; a child follows its root).
  void KeepAcrossLoads();
  bool keptAcrossLoads() const { return keep_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  // By registered type name; nullptr (and a log line) for an unknown name.
  Component* AddComponent(std::string_view typeName);
  void AddComponentInstance(std::unique_ptr<Component> component);

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->IsDestroying())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->IsDestroying())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Self first, then children depth first in child order.
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    auto all = GetComponentsInChildren<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent())
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Calls the message handler `method` of every component that defined one; false when none did.
  bool SendMessage(std::string_view method, const std::string& arg = {});

  std::string_view TypeName() const override { return "SceneObject"; }
  std::size_t RuntimeMemoryBytes() const override;

 protected:
  void OnDestroyRequested() override;

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  explicit SceneObject(std::string name);
  void Attach(std::unique_ptr<Component> c);

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
      if (!c->IsDestroying())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Transform* child : transform_.children())
      child->sceneObject()->CollectInChildren<T>(out, includeInactive);
  }

  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool keep_ = false;
  int layer_ = 0;
};

// Deep copy of an object and its subtree, named "<name>(Clone)", placed under `parent`.
// The copy's components get their callbacks as new components do.
SceneObject* Instantiate(const SceneObject* original, SceneObject* parent = nullptr,
                         bool worldPositionStays = false);

// Layer names by index (0..31). Unknown names map to -1.
class LayerNames {
 public:
  static void Set(int index, std::string name);
  static int NameToLayer(std::string_view name);
  static std::string LayerToName(int index);
  // Bit mask of the named layers; unknown names add nothing.
  static unsigned GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace engine
