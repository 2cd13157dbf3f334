#pragma once

// One live component of type T, found or made on first use. The registered instance is held by
// weak handle, so a destroyed one counts as none; a second component of T destroys itself (the
// component only, its scene object stays).

#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"

namespace RJFramework {

template <class T>
class ComponentSingleton : public engine::Component {
 public:
  // The registered instance; else the first live T in the loaded scenes; else a T on a new
  // scene object named after the type, kept across loads.
  static T* instance() {
    if (T* alive = m_Instance.get()) return alive;
    for (T* found : engine::Objects::OfType<T>())
      if (!found->IsDestroying() && found->sceneObject()) {
        m_Instance = found;
        return found;
      }
    auto* object = engine::SceneObject::Create(std::string(TypeShortName()));
    object->KeepAcrossLoads();
    T* made = object->template AddComponent<T>();
    // The creation step registers it; an inactive object has not run that step yet.
    if (!m_Instance) m_Instance = made;
    return m_Instance.get();
  }

  static bool hasInstance() { return static_cast<bool>(m_Instance); }

  // Subclasses extend the creation step and call this first.
  void OnCreate() override {
    T* self = static_cast<T*>(this);
    if (!m_Instance) {
      m_Instance = self;
      if (!sceneObject()->parent()) sceneObject()->KeepAcrossLoads();
    } else if (m_Instance.get() != self) {
      engine::EngineLog::Error("Instance of " + sceneObject()->name() +
                               " already exist, this destroyed!");
      engine::Object::Destroy(this);
    }
  }

 protected:
  // The type's own name without its namespace ("DebugTool").
  static std::string_view TypeShortName() {
    std::string_view name = engine::ComponentRegistry::NameOf(typeid(T));
    auto colon = name.rfind("::");
    return colon == std::string_view::npos ? name : name.substr(colon + 2);
  }

  static inline engine::ObjectRef<T> m_Instance;
};

}  // namespace RJFramework
