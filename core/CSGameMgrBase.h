#pragma once

#include <string>
#include <string_view>
#include <typeinfo>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"

namespace core {

inline constexpr std::string_view kGameManagerName = "GameManager";

// The persistent root "GameManager" that the manager components live under; made (and kept
// across scene loads) when there is none.
engine::SceneObject* GameManagerObject();
// The type's name without its namespace ("CSObjectPoolMgr").
std::string ManagerObjectName(const std::type_info& type);

// Base of the manager components: one instance of T, on a child of "GameManager" named after T.
// Subclasses hook creation, start and destruction through the three virtual hooks.
template <class T>
class CSGameMgrBase : public engine::Component {
 public:
  // The live instance, or nullptr before Create and after its destruction.
  static T* Instance() { return mInstance.get(); }

  // Adds T on a new child of "GameManager" named after T (the existing instance when there is
  // one).
  static T* Create() {
    if (T* live = Instance(); live && !live->IsDestroying()) return live;
    auto* object = engine::SceneObject::Create(ManagerObjectName(typeid(T)), GameManagerObject());
    return object->AddComponent<T>();
  }

 protected:
  virtual void OnMgrCreate() {}
  virtual void OnMgrStart() {}
  virtual void OnMgrDestroy() {}

 private:
  void OnCreate() final {
    if (!mInstance || mInstance->IsDestroying()) mInstance = static_cast<T*>(this);
    OnMgrCreate();
  }
  void OnStart() final { OnMgrStart(); }
  void OnDestroy() final {
    OnMgrDestroy();
    if (mInstance.get() == this) mInstance.reset();
  }

  static inline engine::ObjectRef<T> mInstance;
};

}  // namespace core
