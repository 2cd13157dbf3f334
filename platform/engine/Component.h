#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {

class SceneObject;
class Transform;
class CloneMap;

// Handle of a started routine, for StopRoutine.
struct RoutineHandle {
  int id = 0;
  explicit operator bool() const { return id != 0; }
};

// Behaviour attached to a scene object. The engine calls, in this order over a lifetime:
// OnCreate (once, when the object is first active), OnEnable, OnStart (before its first
// update), OnUpdate / OnLateUpdate / OnGui every frame while active and enabled, OnDisable,
// OnDestroy (only for components that got OnCreate).
// A serialized field that a ReadFields refused (`why` names the field): an error in the log,
// after what is being read when that is known (Component::ReadFieldsFrom).
void RefuseField(std::string_view why);

class Component : public Object {
 public:
  Component();
  Component(const Component& other);  // clones: same fields, no owner, no callbacks yet
  ~Component() override;

  SceneObject* sceneObject() const { return owner_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnGui() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Serialized fields of a template; unknown keys are ignored. A value of the wrong kind or out
  // of the field's range is refused (RefuseField) and leaves the field as it was.
  virtual void ReadFields(const nlohmann::json& fields);
  // ReadFields, with every refusal logged after `where` (the template and object being read).
  void ReadFieldsFrom(const nlohmann::json& fields, const std::string& where);
  // After a clone: point references into the original tree at the clone's objects.
  virtual void RemapReferences(const CloneMap& map);

  // Routines run once per frame on this component and stop when it is destroyed or its
  // object becomes inactive. The first step runs inside this call.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Methods callable by name: delayed calls and string messages. Define them in OnCreate
  // (a clone starts with an empty table).
  void DefineMethod(std::string name, std::function<void()> fn);
  void DefineMessage(std::string name, std::function<void(const std::string&)> fn);
  bool HasMethod(std::string_view name) const;
  // Calls the method after `delay` seconds of scaled time (0 = at the next frame's step).
  void Invoke(const std::string& name, float delay);
  void CancelInvoke(const std::string& name);
  void CancelInvoke();
  bool IsInvoking(const std::string& name) const;
  // True when a message handler of that name ran.
  bool ReceiveMessage(std::string_view name, const std::string& arg);

  std::string_view TypeName() const override;
  std::size_t RuntimeMemoryBytes() const override;

  bool awakened() const { return awakened_; }
  bool started() const { return started_; }

 protected:
  void OnDestroyRequested() override;

 private:
  friend class SceneObject;
  friend class World;

  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awakened_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // OnEnable delivered and not yet matched by OnDisable
  std::unordered_map<std::string, std::function<void()>> methods_;
  std::unordered_map<std::string, std::function<void(const std::string&)>> messages_;
};

// Maps objects of an original tree to their clones (see Component::RemapReferences).
class CloneMap {
 public:
  void Add(const Object* original, Object* clone) { map_[original] = clone; }
  Object* Find(const Object* original) const {
    auto it = map_.find(original);
    return it == map_.end() ? nullptr : it->second;
  }
  template <class T>
  void Remap(ObjectRef<T>& ref) const {
    if (Object* c = Find(ref.get())) ref = static_cast<T*>(c);
  }
  template <class T>
  void Remap(T*& ptr) const {
    if (Object* c = Find(ptr)) ptr = static_cast<T*>(c);
  }

 private:
  std::unordered_map<const Object*, Object*> map_;
};

// Component types by name, so that templates can name them.
class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  using Cloner = std::function<std::unique_ptr<Component>(const Component&)>;
  static void Register(std::string name, const std::type_info& type, Factory factory,
                       Cloner cloner);
  static std::unique_ptr<Component> Create(std::string_view name);
  static std::unique_ptr<Component> Clone(const Component& original);
  static bool Has(std::string_view name);
  // Registered name, else the demangled C++ name; the view stays valid.
  static std::string_view NameOf(const std::type_info& type);
};

namespace detail {
template <class T>
struct ComponentRegistrar {
  explicit ComponentRegistrar(const char* name) {
    ComponentRegistry::Register(
        name, typeid(T), [] { return std::make_unique<T>(); },
        [](const Component& c) -> std::unique_ptr<Component> {
          if constexpr (std::is_copy_constructible_v<T>)
            return std::make_unique<T>(static_cast<const T&>(c));
          else
            return std::make_unique<T>();
        });
  }
};
}  // namespace detail

// In one .cpp per component type: WRENHOLD_COMPONENT(MyComponent) (a default constructor is
// needed).
#define WRENHOLD_COMPONENT_NAMED(T, NAME) \
  static ::engine::detail::ComponentRegistrar<T> wrenhold_registrar_##NAME(#NAME)
#define WRENHOLD_COMPONENT(T) WRENHOLD_COMPONENT_NAMED(T, T)

}  // namespace engine
